#pragma once
// The status page's values, gathered each frame from the timer, the device,
// the scene settings, the camera and the mouse.
#include "render/hud_text.h"

HudStatus gatherHudStatus();
