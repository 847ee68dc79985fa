// Reading a regular file whole, without ever blocking on what the path names.
#include "platform/file/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Closes the descriptor on every path out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

} // namespace

bool readRegularFile(const char* path, std::size_t limit, OverLimit overLimit,
                     std::vector<std::uint8_t>& bytes, std::string* error) {
    bytes.clear();
    if (path == nullptr) {
        return fail(error, "no path given");
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor file{open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        return fail(error, std::string("cannot open ") + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return fail(error, std::string(path) + " is not a regular file");
    }
    std::size_t wanted = static_cast<std::size_t>(info.st_size);
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        if (overLimit == OverLimit::Refuse) {
            return fail(error,
                        std::string(path) + " is larger than " + std::to_string(limit) + " bytes");
        }
        wanted = limit + 1;
    }
    bytes.resize(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = read(file.fd, bytes.data() + got, wanted - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got != wanted) {
        bytes.clear();
        return fail(error, std::string("cannot read ") + path);
    }
    return true;
}
