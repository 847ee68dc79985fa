#pragma once
// One frame: clear, floor, ship (Orbit only), heads-up text, present.
#include "platform/d3dx9.h"
#include "platform/window.h"
#include "render/hud_text.h"

extern ID3DXFont* font;

bool createFont();
// window is the one the device presents to; status is what the status page shows.
void renderFrame(HWND window, const HudStatus& status);
void drawHudText(HWND window, const HudStatus& status);

// CLEARTYPE_QUALITY from version 6 on and for exactly 5.1, else
// ANTIALIASED_QUALITY; version as GetVersion gives it (low byte major).
DWORD fontQualityForVersion(DWORD version);
// An 8-point character height at dpi, negative: -((8 * dpi) / 72).
INT fontHeightForDpi(int dpi);
