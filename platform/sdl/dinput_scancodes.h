#pragma once
// The one table from SDL scancodes to DIK_ scan codes. Several SDL scancodes
// may name the same DIK_ code (both mute keys, both backslash positions).
#include "platform/dinput.h"

#include <SDL.h>

#include <span>

struct ScancodePair {
    SDL_Scancode sdl;
    BYTE dik;
};

std::span<const ScancodePair> scancodePairs();

// Writes 256 key bytes (0x80 while down) from SDL's keyboard state array.
void fillKeyboardSnapshot(const Uint8* sdlKeyState, int sdlKeyCount, BYTE* snapshot);
