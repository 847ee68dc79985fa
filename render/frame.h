#pragma once
// One frame: clear, floor, ship (Orbit only), heads-up text, present.
#include "platform/d3dx9.h"

extern ID3DXFont* font;

bool createFont();
void renderFrame();
void drawHudText();
