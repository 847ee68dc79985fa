// Windows has no Wayland compositor to ask: SDL's drivers there judge the
// display themselves.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

bool waylandCompositorAnswers(std::string& /*cause*/) {
    return true;
}

} // namespace sdl_window
