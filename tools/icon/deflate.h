#pragma once
// A zlib stream (RFC 1950) of one deflate block with the fixed Huffman codes
// (RFC 1951) and greedy LZ77 matching. Small and fully determined by its
// input, so the generated PNG files are the same bytes everywhere.
#include <cstdint>
#include <vector>

namespace icon {

std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data);

} // namespace icon
