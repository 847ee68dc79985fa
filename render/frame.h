#pragma once
// One frame: clear, floor, ship (Orbit only), heads-up text, present.
#include "platform/window.h"
#include "render/hud_text.h"

// window is the one the device presents to; status is what the status page shows.
void renderFrame(HWND window, const HudStatus& status);
// The help or the status page at the client area's top left.
void drawHudText(HWND window, const HudStatus& status);
