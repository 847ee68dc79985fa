#pragma once
// The program's icon, drawn at any size from one description: a rounded tile
// with a stone floor in perspective under a spot light, the ship above its
// shadow, and the orbit ring around it. Each pixel averages 6 x 6 samples.
#include "tools/icon/png_writer.h"

namespace icon {

RgbaImage drawIcon(int size);

} // namespace icon
