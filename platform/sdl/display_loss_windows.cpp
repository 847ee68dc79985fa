// Windows' window system is part of the local session: there is no connection
// to a display server that can drop under the program, so nothing is set up.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

void endPromptlyWhenTheDisplayIsLost() {}

} // namespace sdl_window
