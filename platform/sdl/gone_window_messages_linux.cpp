// SDL wakes a thread blocked in its event wait by sending a message to one of
// its windows over a second X connection, also when the event that ends the
// wait arrived over the first one. When the program destroys that window
// before the server has handled the message, the server answers BadWindow on
// the second connection, where it waits until SDL next writes there or
// closes it at shut-down; Xlib's default handler then ends the process with
// exit code 1. Nobody is left to read a message to a window that is gone, so
// that one error is dropped here and every other goes on to SDL's handler and
// Xlib's as before. Set before SDL's video starts: SDL restores the handler
// it found when it shuts down, before it closes its connections.
#include "platform/sdl/window_registry.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

// X_SendEvent of X11/Xproto.h, whose types clash with the window layer's.
inline constexpr unsigned char sendEventRequest = 25;

using ErrorHandler = int (*)(Display* display, XErrorEvent* error);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler handler);

ErrorHandler previousHandler = nullptr;

int dropMessagesToGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == sendEventRequest) {
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

} // namespace

namespace sdl_window {

void dropXMessagesToGoneWindows() {
    static bool installed = false;
    if (installed) {
        return;
    }
    // The library SDL's X11 driver opens; kept open, so the handler stays in
    // place across SDL's loading and unloading of it.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
    if (xlib == nullptr) {
        return; // no X11 here: SDL's driver cannot start either
    }
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (set == nullptr) {
        return;
    }
    previousHandler = set(&dropMessagesToGoneWindows);
    installed = true;
}

} // namespace sdl_window
