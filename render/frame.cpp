// One frame: clear, floor, ship (Orbit only), heads-up text, present.
#include "render/frame.h"

#include "camera/camera.h"
#include "render/device.h"
#include "render/floor.h"
#include "render/font.h"
#include "render/model_draw.h"
#include "render/scene_settings.h"

namespace {

constexpr D3DCOLOR hudColor = 0xFFFFFF00; // opaque yellow

// Rebuilt every frame in place; static so that a frame allocates nothing.
TextBuilder hudText;

} // namespace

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
