#pragma once
// What an HWND points to on SDL: the SDL window and the Win32-style state kept
// beside it. Only platform/ includes this.
//
// Coordinates follow SDL: a window's position is where its client area's
// top-left corner lands on the screen. The outer rectangle (GetWindowRect,
// MoveWindow, SetWindowPos) is the client area grown by the window manager's
// frame, as far as it is known (see captionFrame in window_registry.h).
//
// DestroyWindow hides the SDL window and sends WM_DESTROY; the SDL window itself
// (and so any GL context drawing into it) stays valid until the window's class
// is unregistered, so the device can still be released after the window is gone.
#include "platform/window.h"

#include <SDL.h>

#include <string>

struct WindowRecord {
    SDL_Window* sdlWindow = nullptr; // the real window; the GL device draws into it
    WNDPROC procedure = nullptr;     // the class's window procedure
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string className;   // the class it was created with
    bool destroying = false; // inside DestroyWindow, while WM_DESTROY is handled
    bool destroyed = false;  // DestroyWindow ran: every call on it fails
    int reportedWidth = 0;   // client size last sent with WM_SIZE
    int reportedHeight = 0;
    // Placed while the window manager's frame was not known yet: where the
    // client area was meant to be, put there again once the frame is known.
    bool placedBeforeFrame = false;
    int placedClientX = 0;
    int placedClientY = 0;
};
