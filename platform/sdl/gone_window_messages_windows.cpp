// Windows has no X server: a message to a window that is gone is no error
// there, and there is nothing to drop.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

void dropXMessagesToGoneWindows() {}

} // namespace sdl_window
