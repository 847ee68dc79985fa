// In the browser the program is a page: there is no desktop to name it to.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

void nameWindowClassForDesktop() {}

} // namespace sdl_window
