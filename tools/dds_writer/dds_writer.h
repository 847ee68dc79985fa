#pragma once
// Uncompressed DDS files: the "DDS " magic, the 124-byte header with channel
// masks, then every mip level's texels, rows top to bottom, tightly packed.
#include "tools/dds_writer/texel_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dds {

// All levels must share one layout and halve in size from level 0 (as
// buildMipChain makes them). Returns the whole file.
std::vector<std::uint8_t> encodeDds(const std::vector<TexelImage>& levels);

// Writes bytes to path; false (with errno set) when the file cannot be written.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace dds
