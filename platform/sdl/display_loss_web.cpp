// In the browser the display is the page itself: it cannot go away under the
// program while the program runs, so nothing is set up.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

void endPromptlyWhenTheDisplayIsLost() {}

} // namespace sdl_window
