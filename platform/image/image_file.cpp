// Reading an image file whole and handing its bytes to the matching decoder.
#include "platform/image/image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Larger than any texture this program loads by far, small enough to read whole.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string* error) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return fail(error, std::string("cannot open ") + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return fail(error, std::string(path) + " is not a regular file");
    }
    if (uint64_t(info.st_size) > kMaxFileBytes) {
        std::fclose(file);
        return fail(error, std::string(path) + " is too large for an image");
    }
    bytes.resize(size_t(info.st_size));
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed || got != bytes.size()) {
        return fail(error, std::string("cannot read ") + path);
    }
    return true;
}

} // namespace

bool readImageFile(const char* path, DecodedImage& out, std::string* error) {
    out = DecodedImage{};
    if (path == nullptr) {
        return fail(error, "no image path given");
    }
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes, error)) {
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
