#pragma once
// The outer layer of an X file: the 16-byte header ("xof ", version, format
// word, float size) and, for the compressed formats, the MSZIP blocks that
// hold the token stream.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace xfile {

enum class XEncoding { Text, Binary };

struct XBody {
    XEncoding encoding = XEncoding::Text;
    int floatBytes = 4; // 4 or 8: the width of binary floats
    bool compressed = false;
    std::span<const std::uint8_t> stored; // the bytes after the header, as stored
    std::vector<std::uint8_t> inflated;   // the inflated bytes, when compressed

    // The token stream: the stored bytes, or the inflated ones.
    std::span<const std::uint8_t> tokens() const {
        return compressed ? std::span<const std::uint8_t>(inflated) : stored;
    }
};

// The most bytes a compressed file may inflate to.
inline constexpr std::uint32_t maxInflatedBytes = 256u << 20;

bool openXContainer(std::span<const std::uint8_t> file, XBody& body, std::string& error);

// MSZIP: a 32-bit total size (the inflated file including its 16-byte header),
// then blocks of [16-bit inflated size, 16-bit stored size, "CK", raw deflate
// data], each block inflated with the previous block's bytes as dictionary.
bool inflateMszip(std::span<const std::uint8_t> stored, std::vector<std::uint8_t>& out,
                  std::string& error);

} // namespace xfile
