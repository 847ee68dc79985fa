// When the X server goes away under the program (a logout, a killed server,
// a dropped forwarded connection), Xlib calls its I/O error handler and, when
// that returns, exit(). exit() would run the handlers registered with atexit,
// and the one that shuts SDL down talks to the dead connection and spins
// forever. The handler installed here says what happened and ends the process
// at once, touching nothing. SDL loads Xlib itself, so the handler is set
// through the library SDL already has open; other video drivers need nothing.
#include "platform/sdl/window_registry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace {

using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

int endOnLostDisplay(void*) {
    static const char line[] = "The connection to the display was lost; the program ends.\n";
    const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    _exit(1);
}

} // namespace

namespace sdl_window {

void endPromptlyWhenTheDisplayIsLost() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set != nullptr) {
        set(&endOnLostDisplay);
    }
    dlclose(xlib); // SDL still holds the library open
}

} // namespace sdl_window
