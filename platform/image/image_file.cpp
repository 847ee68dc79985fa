// Reading an image file whole and handing its bytes to the matching decoder.
#include "platform/file/regular_file.h"
#include "platform/image/image.h"

#include <cstring>

namespace {

// Larger than any texture this program loads by far, small enough to read whole.
constexpr uint64_t maxFileBytes = uint64_t{1} << 30;

bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

} // namespace

bool readImageFile(const char* path, DecodedImage& out, std::string* error) {
    out = DecodedImage{};
    if (path == nullptr) {
        return fail(error, "no image path given");
    }
    std::vector<uint8_t> bytes;
    if (!readRegularFile(path, maxFileBytes, OverLimit::Refuse, bytes, error)) {
        return false;
    }
    std::string why;
    const bool isDds = bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
    const bool ok = isDds ? decodeDds(bytes.data(), bytes.size(), out, &why)
                          : decodeStbImage(bytes.data(), bytes.size(), out, &why);
    if (!ok) {
        return fail(error, std::string(path) + ": " + why);
    }
    return true;
}
