// The screen's device context, which only answers its pixel density.
#include "platform/sdl/window_registry.h"

#include <cmath>

namespace {

// Only the address matters: it is the handle, and the calls below recognise it by comparison.
int screenContext = 0; // the one device context handed out

inline constexpr int defaultPixelsPerInch = 96;

} // namespace

// A null window is accepted; any other must still be live.
HDC GetDC(HWND window) {
    if (window != nullptr && sdl_window::liveWindow(window) == nullptr) {
        return nullptr;
    }
    if (!sdl_window::acquireVideo() || SDL_GetNumVideoDisplays() < 1) {
        return nullptr;
    }
    return &screenContext;
}

// Nothing is freed, so the handle still works afterwards.
int ReleaseDC(HWND /*window*/, HDC dc) {
    return dc == &screenContext ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index) {
    if (dc != &screenContext || index != LOGPIXELSY) {
        return 0;
    }
    float pageRatio = 0.0f;
    // The page's ratio comes before SDL's figure: 1.5 gives 144.
    if (sdl_window::pagePixelRatio(pageRatio)) {
        return static_cast<int>(std::lround(pageRatio * defaultPixelsPerInch));
    }
    float verticalDpi = 0.0f;
    // Written as a negation so that NaN also falls back to 96.
    if (SDL_GetDisplayDPI(0, nullptr, nullptr, &verticalDpi) != 0 || !(verticalDpi > 0.0f)) {
        return defaultPixelsPerInch;
    }
    return static_cast<int>(std::lround(verticalDpi));
}
