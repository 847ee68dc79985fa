#pragma once
// The SDL keyboard and mouse devices behind IDirectInputDevice8A, and the hooks
// through which the event pump tells them about focus, motion and the wheel.
#include "platform/dinput.h"

#include <SDL.h>

enum class InputDeviceKind { Keyboard, Mouse };

// A new device with one reference, or nullptr when too many devices are alive.
IDirectInputDevice8A* createSdlInputDevice(InputDeviceKind kind);

// Called by inputObserveEvent for every event the window layer takes.
void dinputObserveFocusLost(Uint32 windowId);
void dinputObserveMotion(Sint32 dx, Sint32 dy);
void dinputObserveWheel(float notches);
// A key or button going down (not a key repeat) or up: every press shows as a
// fresh one in a read, once, even when it came and went between two reads.
void dinputObserveKey(SDL_Scancode code, bool down);
void dinputObserveButton(Uint8 button, bool down);
