// In the browser the display is the page itself: nothing is waited on that
// could stop answering, so there is nothing to limit.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

struct DisplayWaitLimit::Watch {};

DisplayWaitLimit::DisplayWaitLimit(const char* /*what*/) {}

DisplayWaitLimit::~DisplayWaitLimit() {
    static_cast<void>(watch_); // no watch here
}

} // namespace sdl_window
