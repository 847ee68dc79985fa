// OutputFile on POSIX: the target's folder opened once and every name reached
// through it (openat, fstatat, renameat, unlinkat), opened without blocking or
// following a link, write(), fsync before close, rename over the target, and
// fsync of the folder so the new name is on the disk as well.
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

int folderFd(const output_file_system::Place& place) {
    return descriptor(place.folder);
}

// Why a name could not be opened for writing: what is there (a link, a folder,
// a FIFO nobody reads), else the system's reason.
std::string whyNotOpened(const output_file_system::Place& place, const std::string& name,
                         int cause) {
    struct stat status {};
    if (fstatat(folderFd(place), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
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

std::string output_file_system::folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string output_file_system::nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a target names: a symbolic link is followed to the file it points
// to; a target that does not exist yet is kept as given.
std::string output_file_system::resolvedTarget(const char* target) {
    char resolved[PATH_MAX];
    if (realpath(target, resolved) != nullptr) {
        return resolved;
    }
    return target;
}

std::intptr_t output_file_system::openFolder(const std::string& folder, std::string& why) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
    }
    return fd;
}

FileIdentity output_file_system::identityOfFolder(std::intptr_t folder) {
    struct stat status {};
    if (fstat(descriptor(folder), &status) != 0) {
        return {};
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

void output_file_system::closeFolder(std::intptr_t folder) {
    if (folder >= 0) {
        close(descriptor(folder));
    }
}

output_file_system::NameInfo output_file_system::inspectName(const Place& place,
                                                             const std::string& name) {
    NameInfo info;
    struct stat status {};
    if (fstatat(folderFd(place), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        info.kind = errno == ENOENT ? NameKind::Missing : NameKind::Unreachable;
        info.problem = std::strerror(errno);
        return info;
    }
    info.identity = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                 static_cast<std::uint64_t>(status.st_ino)};
    if (S_ISREG(status.st_mode)) {
        info.kind = NameKind::RegularFile;
        info.readOnly = (status.st_mode & S_IWUSR) == 0;
    } else if (S_ISLNK(status.st_mode)) {
        info.kind = NameKind::Link;
    } else if (S_ISDIR(status.st_mode)) {
        info.kind = NameKind::Folder;
    } else {
        info.kind = NameKind::OtherFile;
    }
    return info;
}

bool OutputFile::createTemporary(const char* target) {
    if (!beginFor(target)) {
        return false;
    }
    // A hidden name of this process's own, never one that exists already.
    const std::string stem = "." + place_->name + "." + std::to_string(getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name_ = stem + std::to_string(attempt);
        path_ = place_->folderPath + "/" + name_;
        const int fd =
            openat(folderFd(*place_), name_.c_str(), writeFlags | O_CREAT | O_EXCL, 0666);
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
    if (!beginFor(target, suffix)) {
        return false;
    }
    name_ = place_->name + suffix;
    path_ = place_->resolved + suffix;
    // Not O_TRUNC: what the name holds is emptied only once it is known to be
    // a regular file of its own.
    const int fd = openat(folderFd(*place_), name_.c_str(), writeFlags | O_CREAT, 0666);
    if (fd < 0) {
        return fail(path_ + ": " + whyNotOpened(*place_, name_, errno));
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return fail(path_ + ": it is not a regular file");
    }
    if ((status.st_mode & S_IWUSR) == 0) {
        close(fd); // opened only because the run may write anything (root)
        return fail(path_ + ": it is read-only");
    }
    std::string named;
    if (output_file_system::isProtected(FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                                     static_cast<std::uint64_t>(status.st_ino)},
                                        named)) {
        close(fd);
        return fail(path_ + ": it is " + named + ", which the program reads");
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

// The folder's entries (a new name, a rename) reach the disk. Some file
// systems cannot sync a folder; the file itself was synced already.
bool output_file_system::replace(const Place& place, const std::string& from, const std::string& to,
                                 std::string& why) {
    if (renameat(folderFd(place), from.c_str(), folderFd(place), to.c_str()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    fsync(folderFd(place));
    return true;
}

bool OutputFile::keep() {
    const bool flushed = flushAndClose();
    if (owned_ && place_ != nullptr) {
        fsync(folderFd(*place_));
    }
    owned_ = false;
    return flushed;
}

void OutputFile::discard() {
    if (isOpen()) {
        close(descriptor(handle_));
        handle_ = closedHandle;
    }
    if (owned_ && place_ != nullptr) {
        unlinkat(folderFd(*place_), name_.c_str(), 0);
    }
    owned_ = false;
}
