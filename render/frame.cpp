// One frame: clear, floor, ship (Orbit only), heads-up text, present; and the
// font the text is drawn with.
#include "render/frame.h"

#include "camera/camera.h"
#include "platform/system.h"
#include "render/device.h"
#include "render/floor.h"
#include "render/model.h"
#include "render/scene_settings.h"

ID3DXFont* font = nullptr;

namespace {

constexpr D3DCOLOR hudColor = 0xFFFFFF00; // opaque yellow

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

// Rebuilt every frame in place; static so that a frame allocates nothing.
TextBuilder hudText;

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

void renderFrame(HWND window, const HudStatus& status) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    if (FAILED(device->BeginScene())) {
        return;
    }
    drawFloor();
    if (camera.getBehavior() == CameraBehavior::Orbit) {
        drawModel();
    }
    drawHudText(window, status);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void drawHudText(HWND window, const HudStatus& status) {
    hudText.clear();
    if (sceneSettings.showHelp) {
        writeHelpPage(hudText);
    } else {
        writeStatusPage(hudText, status);
    }
    RECT area;
    GetClientRect(window, &area);
    area.left += 4;
    area.top += 2;
    font->DrawTextA(nullptr, hudText.c_str(), -1, &area, DT_EXPANDTABS, hudColor);
}
