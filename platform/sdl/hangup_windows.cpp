// Windows has no hang-up signal: the program runs without a console (the
// window subsystem), so closing a console it was started from does not reach
// it, and the window's close box ends it the way SDL_QUIT does.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

void endOnHangUpAsOnTermination() {}

} // namespace sdl_window
