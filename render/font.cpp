// The heads-up text's font, created at the screen's density with the best
// quality the system version offers.
#include "render/font.h"

#include "platform/system.h"
#include "render/device.h"

ID3DXFont* font = nullptr;

namespace {

// The screen's vertical pixel density, 0 when the screen cannot be asked.
int screenDpi() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return 0;
    }
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

} // namespace

DWORD fontQualityForVersion(DWORD version) {
    const DWORD major = version & 0xFF;
    const DWORD minor = (version >> 8) & 0xFF;
    return (major >= 6 || (major == 5 && minor == 1)) ? CLEARTYPE_QUALITY : ANTIALIASED_QUALITY;
}

INT fontHeightForDpi(int dpi) {
    return -((8 * dpi) / 72);
}

bool createFont() {
    static const DWORD quality = fontQualityForVersion(GetVersion());
    const INT height = fontHeightForDpi(screenDpi());
    return SUCCEEDED(D3DXCreateFontA(device, height, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, quality, DEFAULT_PITCH | FF_DONTCARE,
                                     "Arial", &font));
}
