#pragma once
// What an HWND points to on SDL: the SDL window and the Win32-style state kept
// beside it. Only platform/ includes this.
#include "platform/window.h"

#include <SDL.h>

struct WindowRecord {
    SDL_Window* sdlWindow = nullptr; // the real window; the GL device draws into it
    WNDPROC procedure = nullptr;     // the class's window procedure
    DWORD style = 0;
    DWORD exStyle = 0;
};
