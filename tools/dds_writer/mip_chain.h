#pragma once
// Full mip chains by 2 x 2 box filtering, down to 1 x 1. A side that is
// already 1 stays 1 (only the other side halves), so any size is accepted.
#include "tools/dds_writer/texel_image.h"

#include <vector>

namespace dds {

enum class MipFilter {
    Average,           // each channel the rounded mean of the four texels
    UnitVectorAverage, // blue, green, red hold a vector in [-1, 1]: mean, then renormalise
};

// Level 0 is the image itself; the last level is 1 x 1.
std::vector<TexelImage> buildMipChain(const TexelImage& top, MipFilter filter);

// The number of levels of a full chain for the given size (1 for 1 x 1).
int fullMipCount(int width, int height);

} // namespace dds
