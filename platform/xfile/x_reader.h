#pragma once
// Reads an X model file from memory: text, binary (32- or 64-bit floats) and
// the MSZIP-compressed forms of both. Pure: bytes in, one merged mesh out
// (platform/xfile/x_mesh.h); no files, no graphics.
//
// Any input is safe: counts are checked against the bytes that remain before
// anything is allocated, nesting and string lengths are bounded, and every
// index is checked. A malformed file gives ok == false and a message saying
// what is wrong and where.
#include "platform/xfile/x_mesh.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace xfile {

// The largest file the reader takes; keeps every count and offset in 32 bits.
inline constexpr std::size_t maxFileBytes = std::size_t{1} << 30;

struct XReadResult {
    bool ok = false;
    XMesh mesh;        // valid when ok
    std::string error; // set when not ok
};

XReadResult readXFile(std::span<const std::uint8_t> bytes);

} // namespace xfile
