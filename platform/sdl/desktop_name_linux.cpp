// The name desktops know the program by: its executable, its desktop entry
// (vantorel.desktop, StartupWMClass) and its icon. Registered window class
// names stay internal to this layer.
#include "platform/sdl/window_registry.h"

#include <cstdlib>

namespace sdl_window {

// SDL takes the X11 WM_CLASS and the Wayland application id from these
// variables when its video subsystem starts (it reads no hint for them); a
// value set by the user wins.
void nameWindowClassForDesktop() {
    setenv("SDL_VIDEO_X11_WMCLASS", "vantorel", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "vantorel", 0);
}

} // namespace sdl_window
