// Windows' window system is part of the local session: no reply from a
// display server is waited on, so there is nothing to limit.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

struct DisplayWaitLimit::Watch {};

DisplayWaitLimit::DisplayWaitLimit(const char* /*what*/) {}

DisplayWaitLimit::~DisplayWaitLimit() = default;

} // namespace sdl_window
