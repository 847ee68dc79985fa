#pragma once
// The hull's panel texture: light plates with darker seams and rivet rows,
// 128 x 128, tiling.
#include "tools/dds_writer/texel_image.h"

namespace ship_model {

dds::TexelImage buildHullTexture();

} // namespace ship_model
