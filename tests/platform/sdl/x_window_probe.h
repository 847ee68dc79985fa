#pragma once
// What the X server knows about an SDL window, read with Xlib in a file of its
// own (Xlib's macros clash with GoogleTest's names).
#include <SDL.h>

#include <string>

namespace window_test {

struct XWindowFacts {
    bool found = false;
    int width = 0, height = 0; // the X window's size: the client area
    int rootX = 0, rootY = 0;  // its top-left corner on the screen
    std::string name;          // WM_NAME
    std::string windowClass;   // WM_CLASS, class part
    bool sizeFixed = false;    // minimum and maximum size hints equal the size
};

XWindowFacts probeXWindow(SDL_Window* window);

// Whether a window manager runs on the window's display. Without one (a bare
// Xvfb, as in CI) windows land exactly where they are put; with one, it may
// place and frame them as it likes.
bool windowManagerRunning(SDL_Window* window);

// Gives the X input focus to the window, or takes it away from every window,
// as a window manager does when the user switches windows. True once the
// server has done it.
bool setXFocus(SDL_Window* window, bool focused);

// The X window of an SDL window, 0 when it has none.
unsigned long xWindowOf(SDL_Window* window);

// Asks the X window to close as a window manager does (WM_DELETE_WINDOW), over
// a connection of its own, so any thread may call it. True once the server
// has delivered the request: the window may be destroyed from then on.
bool requestCloseAsTheWindowManager(unsigned long xWindow);

} // namespace window_test
