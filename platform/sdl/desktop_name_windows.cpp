// Windows groups a program's windows on the taskbar by its executable; it has
// no window class name for desktops to match, so there is nothing to set.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

void nameWindowClassForDesktop() {}

} // namespace sdl_window
