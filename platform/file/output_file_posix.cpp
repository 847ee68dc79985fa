// OutputFile on POSIX: open without blocking or following a link, write(),
// fsync before close, rename over the target, and fsync of the folder so the
// new name is on the disk as well.
#include "platform/file/output_file.h"

#include "platform/file/output_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

int descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder's entries (a new name, a rename) reach the disk. Some file
// systems cannot sync a folder; the file itself was synced already.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Why a name could not be opened for writing: what is there (a link, a folder,
// a FIFO nobody reads), else the system's reason.
std::string whyNotOpened(const std::string& path, int cause) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode)) {
            return "it is a symbolic link";
        }
        if (S_ISDIR(status.st_mode)) {
            return "it is a folder";
        }
        if (!S_ISREG(status.st_mode)) {
            return "it is not a regular file";
        }
    }
    return std::strerror(cause);
}

constexpr int writeFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;

} // namespace

// The file a target names: a symbolic link is followed to the file it points
// to; a target that does not exist yet is kept as given.
std::string output_file_system::resolvedTarget(const char* target) {
    char resolved[PATH_MAX];
    if (realpath(target, resolved) != nullptr) {
        return resolved;
    }
    return target;
}

bool OutputFile::createTemporary(const char* target) {
    if (!beginFor(target)) {
        return false;
    }
    // A hidden name of this process's own, never one that exists already.
    const std::string stem =
        folderOf(target_) + "/." + nameOf(target_) + "." + std::to_string(getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = stem + std::to_string(attempt);
        const int fd = open(path_.c_str(), writeFlags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            handle_ = fd;
            owned_ = true;
            return true;
        }
        if (errno != EEXIST) {
            return fail(std::strerror(errno));
        }
    }
    return fail("no free name for a temporary file beside it");
}

bool OutputFile::createBeside(const char* target, const char* suffix) {
    if (!beginFor(target)) {
        return false;
    }
    path_ = besidePath(target, suffix);
    // Not O_TRUNC: what the name holds is emptied only once it is known to be
    // a regular file of its own.
    const int fd = open(path_.c_str(), writeFlags | O_CREAT, 0666);
    if (fd < 0) {
        return fail(path_ + ": " + whyNotOpened(path_, errno));
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return fail(path_ + ": it is not a regular file");
    }
    if (ftruncate(fd, 0) != 0) {
        const int cause = errno;
        close(fd);
        return fail(path_ + ": " + std::strerror(cause));
    }
    handle_ = fd;
    owned_ = true;
    return true;
}

bool OutputFile::write(const void* bytes, std::size_t count) {
    if (!isOpen() || !healthy()) {
        return fail("the file is not open");
    }
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t n = ::write(descriptor(handle_), at, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            return fail("the file would block");
        }
        if (n <= 0) {
            return fail(n < 0 ? std::strerror(errno) : "nothing was written");
        }
        at += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::flushAndClose() {
    if (!isOpen()) {
        return healthy();
    }
    const int fd = descriptor(handle_);
    handle_ = closedHandle;
    if (fsync(fd) != 0 && errno != EINVAL) {
        fail(std::strerror(errno));
    }
    if (close(fd) != 0) {
        fail(std::strerror(errno));
    }
    return healthy();
}

bool output_file_system::replace(const std::string& from, const std::string& to, std::string& why) {
    if (rename(from.c_str(), to.c_str()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    syncFolder(folderOf(to));
    return true;
}

bool OutputFile::keep() {
    const bool flushed = flushAndClose();
    if (owned_) {
        syncFolder(folderOf(path_));
    }
    owned_ = false;
    return flushed;
}

void OutputFile::discard() {
    if (isOpen()) {
        close(descriptor(handle_));
        handle_ = closedHandle;
    }
    if (owned_) {
        unlink(path_.c_str());
        owned_ = false;
    }
}
