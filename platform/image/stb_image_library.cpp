// The stb_image decoder, compiled here from Debian's libstb-dev header rather
// than linked from its library: only the PNG, JPEG, BMP and TGA decoders are
// built, sizes above maxImageDimension are refused inside the decoder too, and
// sanitizer and fuzzer builds instrument the code that parses outside files.
#include "platform/image/image.h"

#include <cstdlib>
#include <cstring>

// Every allocation of the decoder goes through here; see the definition below.
static void* allocateForStb(size_t size);

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(size) allocateForStb(size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#include <stb_image.h>

static_assert(STBI_MAX_DIMENSIONS == maxImageDimension);

namespace {

// A Huffman table that no code matches: the decoder's search ends at its
// sentinel and reports a bad code.
void markUndefined(stbi__huffman& table) {
    std::memset(&table, 0, sizeof table);
    std::memset(table.fast, 255, sizeof table.fast);
    table.maxcode[17] = 0xffffffff;
}

} // namespace

// This version of the JPEG decoder leaves its Huffman tables uninitialised
// until the file defines them, and a scan that names a table the file never
// defined makes it search past the end of that table's arrays. Its state is
// allocated in one block of sizeof(stbi__jpeg) bytes, so that block starts out
// with every table defined as one no code matches. Another block of the same
// size only gets a fill pattern in place of uninitialised bytes.
static void* allocateForStb(size_t size) {
    void* memory = std::malloc(size);
    if (memory != nullptr && size == sizeof(stbi__jpeg)) {
        auto* jpeg = static_cast<stbi__jpeg*>(memory);
        for (stbi__huffman& table : jpeg->huff_dc) {
            markUndefined(table);
        }
        for (stbi__huffman& table : jpeg->huff_ac) {
            markUndefined(table);
        }
        std::memset(jpeg->fast_ac, 0, sizeof jpeg->fast_ac);
    }
    return memory;
}
