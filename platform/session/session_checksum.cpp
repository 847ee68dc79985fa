/*
 * Computes the CRC-32 over the range in one call, starting from zlib's initial value, so an empty
 * range gives 0.
 */
#include "platform/session/session_format.h"

#include <zlib.h>

namespace session {

std::uint32_t chunkChecksum(const std::uint8_t* bytes, std::size_t count) {
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0L, Z_NULL, 0), bytes, static_cast<z_size_t>(count)));
}

} // namespace session
