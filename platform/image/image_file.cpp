// Reading an image file whole and handing its bytes to the matching decoder.
#include "platform/image/image.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger than any texture this program loads by far, small enough to read whole.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Opened without blocking so that a FIFO or device node named as an image is
// refused rather than waited on.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string* error) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(error, std::string("cannot open ") + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return fail(error, std::string(path) + " is not a regular file");
    }
    if (uint64_t(info.st_size) > kMaxFileBytes) {
        close(fd);
        return fail(error, std::string(path) + " is too large for an image");
    }
    bytes.resize(size_t(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += size_t(n);
    }
    close(fd);
    if (got != bytes.size()) {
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
