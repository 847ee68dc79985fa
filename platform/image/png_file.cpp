// writeOpaquePng on stb_image_write (Debian's libstb-dev header), its
// functions static to this file. stb encodes the whole picture in memory and
// hands it over in one call, written to a temporary OutputFile with every
// result checked.
#include "platform/image/png_file.h"

#include "platform/file/output_file.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

void writeEncoded(void* context, void* data, int size) {
    static_cast<OutputFile*>(context)->write(data, static_cast<std::size_t>(size));
}

bool failWith(std::string* error, const std::string& why) {
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

} // namespace

bool writeOpaquePng(const char* path, int width, int height, std::vector<std::uint8_t>& rgba,
                    std::string* error) {
    if (path == nullptr || width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return failWith(error, "no picture to write");
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 0xFF;
    }
    OutputFile file;
    if (!file.createTemporary(path)) {
        return failWith(error, file.error());
    }
    if (stbi_write_png_to_func(writeEncoded, &file, width, height, 4, rgba.data(), width * 4) ==
        0) {
        file.discard();
        return failWith(error, "the picture could not be encoded");
    }
    if (!file.commit()) {
        file.discard();
        return failWith(error, file.error());
    }
    return true;
}
