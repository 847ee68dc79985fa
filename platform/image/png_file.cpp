// writeOpaquePng on stb_image_write (Debian's libstb-dev header), its
// functions static to this file.
#include "platform/image/png_file.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool writeOpaquePng(const char* path, int width, int height, std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 0xFF;
    }
    return stbi_write_png(path, width, height, 4, rgba.data(), width * 4) != 0;
}
