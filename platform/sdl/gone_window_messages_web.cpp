// In the browser SDL wakes its event wait without messages to windows: there
// is no error to drop.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

void dropXMessagesToGoneWindows() {}

} // namespace sdl_window
