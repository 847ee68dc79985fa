// On the desktop a window keeps the size the program gives it.
#include "platform/sdl/window_registry.h"

namespace sdl_window {

bool clientSizeOnPage(DWORD, int&, int&) {
    return false;
}

void followPageArea() {}

bool pagePixelRatio(float&) {
    return false;
}

} // namespace sdl_window
