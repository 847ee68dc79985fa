// Reading a regular file on POSIX, without ever blocking on what the path
// names: opened with O_NONBLOCK and checked with fstat before any byte is read.
#include "platform/file/regular_file_system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::intptr_t regular_file_system::openRegular(const char* path, std::uint64_t& size,
                                               std::string& why) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return closedFile;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        close(fd);
        why = std::string(path) + " is not a regular file";
        return closedFile;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

std::size_t regular_file_system::readSome(std::intptr_t file, std::uint8_t* bytes,
                                          std::size_t count) {
    for (;;) {
        const ssize_t n = read(static_cast<int>(file), bytes, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

void regular_file_system::closeFile(std::intptr_t file) {
    close(static_cast<int>(file));
}
