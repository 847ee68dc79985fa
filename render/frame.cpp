// One frame: clear, floor, ship (Orbit only), heads-up text, present; and the
// font the text is drawn with.
#include "render/frame.h"

#include "app/frame_timer.h"
#include "app/main_window.h"
#include "camera/camera.h"
#include "input/controller.h"
#include "input/mouse.h"
#include "platform/system.h"
#include "render/device.h"
#include "render/floor.h"
#include "render/hud_text.h"
#include "render/model.h"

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

HudStatus currentStatus() {
    const Mouse& mouse = Mouse::instance();
    HudStatus status;
    status.framesPerSecond = framesPerSecond;
    status.msaaSamples = msaaSamples;
    status.maxAnisotropy = maxAnisotropy;
    status.parallaxEnabled = parallaxEnabled;
    status.eye = camera.getPosition();
    status.velocity = camera.getCurrentVelocity();
    status.behavior = camera.getBehavior();
    status.rotationSpeed = camera.getRotationSpeed();
    status.targetYAxisOrbiting = camera.isTargetYAxisOrbiting();
    status.smoothingEnabled = mouse.smoothingEnabled;
    status.mouseSensitivity = mouse.weightModifier;
    return status;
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

void renderFrame() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    if (FAILED(device->BeginScene())) {
        return;
    }
    drawFloor();
    if (camera.getBehavior() == CameraBehavior::Orbit) {
        drawModel();
    }
    drawHudText();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void drawHudText() {
    hudText.clear();
    if (showHelp) {
        writeHelpPage(hudText);
    } else {
        writeStatusPage(hudText, currentStatus());
    }
    RECT area;
    GetClientRect(mainWindow, &area);
    area.left += 4;
    area.top += 2;
    font->DrawTextA(nullptr, hudText.c_str(), -1, &area, DT_EXPANDTABS, hudColor);
}
