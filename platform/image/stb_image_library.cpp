// The stb_image decoder, compiled here from Debian's libstb-dev header rather
// than linked from its library: only the PNG, JPEG, BMP and TGA decoders are
// built, sizes above kMaxImageDimension are refused inside the decoder too, and
// sanitizer and fuzzer builds instrument the code that parses outside files.
#include "platform/image/image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

static_assert(STBI_MAX_DIMENSIONS == kMaxImageDimension);
