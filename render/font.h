#pragma once
// The heads-up text's font: 8-point bold at the screen's density.
#include "platform/d3dx9.h"

extern ID3DXFont* font;

bool createFont();

// CLEARTYPE_QUALITY from version 6 on and for exactly 5.1, else
// ANTIALIASED_QUALITY; version as GetVersion gives it (low byte major).
DWORD fontQualityForVersion(DWORD version);
// An 8-point character height at dpi, negative: -((8 * dpi) / 72).
INT fontHeightForDpi(int dpi);
