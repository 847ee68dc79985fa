// OutputFile on POSIX: open without blocking or following a link, write(),
// fsync before close, rename over the target, and fsync of the folder so the
// new name is on the disk as well.
#include "platform/file/output_file.h"

#include "platform/file/file_identity.h"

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

// The file a target names: a symbolic link is followed to the file it points
// to; a target that does not exist yet is kept as given.
std::string resolvedTarget(const char* target) {
    char resolved[PATH_MAX];
    if (realpath(target, resolved) != nullptr) {
        return resolved;
    }
    return target;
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

// Why a target cannot be replaced by a file, or empty when it can: it must be
// a regular file or nothing yet.
std::string refusalOfTarget(const std::string& target) {
    const PathInfo info = inspectPath(target.c_str());
    switch (info.kind) {
    case PathKind::Missing:
    case PathKind::RegularFile:
        return {};
    case PathKind::Directory:
        return "it is a folder";
    case PathKind::OtherFile:
        return "it is not a regular file";
    case PathKind::Unreachable:
        return info.problem;
    }
    return {};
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

std::string besidePath(const char* target, const char* suffix) {
    return resolvedTarget(target) + suffix;
}

OutputFile::~OutputFile() {
    if (isOpen()) {
        discard();
    }
}

void OutputFile::forget() {
    if (isOpen()) {
        discard();
    }
    owned_ = false; // a file left after a failed commit stays
    error_.clear();
}

bool OutputFile::fail(const std::string& why) {
    if (error_.empty()) {
        error_ = why;
    }
    return false;
}

bool OutputFile::createTemporary(const char* target) {
    forget();
    target_ = resolvedTarget(target);
    if (const std::string refusal = refusalOfTarget(target_); !refusal.empty()) {
        return fail(refusal);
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
    forget();
    target_ = resolvedTarget(target);
    if (const std::string refusal = refusalOfTarget(target_); !refusal.empty()) {
        return fail(refusal);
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

bool OutputFile::commit() {
    if (!flushAndClose()) {
        return false;
    }
    if (!owned_) {
        return fail("the file is not open");
    }
    if (const std::string refusal = refusalOfTarget(target_); !refusal.empty()) {
        return fail(refusal);
    }
    if (rename(path_.c_str(), target_.c_str()) != 0) {
        return fail(std::strerror(errno));
    }
    owned_ = false;
    syncFolder(folderOf(target_));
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
