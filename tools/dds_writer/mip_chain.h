#pragma once
// Full mip chains by 2 x 2 box filtering, down to 1 x 1: each channel the
// rounded mean of the four texels above. A side that is already 1 stays 1
// (only the other side halves), so any size is accepted. Normal maps are
// averaged the same way and not renormalised: a level's vector is shorter
// where the normals below it disagree, which the floor's shader reads as
// roughness.
#include "tools/dds_writer/texel_image.h"

#include <vector>

namespace dds {

// Level 0 is the image itself; the last level is 1 x 1.
std::vector<TexelImage> buildMipChain(const TexelImage& top);

// The number of levels of a full chain for the given size (1 for 1 x 1).
int fullMipCount(int width, int height);

} // namespace dds
