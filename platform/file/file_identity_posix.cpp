// inspectPath on POSIX: stat, which follows links and opens nothing.
#include "platform/file/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

// Turns a single stat call into a PathInfo. The identity is filled in before the mode is sorted,
// so a FIFO or a device carries one too.
PathInfo inspectPath(const char* path) {
    PathInfo info;
    struct stat status {};
    if (path == nullptr || path[0] == '\0') {
        info.kind = PathKind::Unreachable;
        info.problem = "no path given";
        return info;
    }
    if (stat(path, &status) != 0) {
        // A link whose target is gone gives ENOENT and counts as Missing; "file.txt/x", where
        // file.txt is a regular file, gives ENOTDIR and so Unreachable.
        info.kind = errno == ENOENT ? PathKind::Missing : PathKind::Unreachable;
        info.problem = std::strerror(errno);
        return info;
    }
    info.identity = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                 static_cast<std::uint64_t>(status.st_ino)};
    if (S_ISREG(status.st_mode)) {
        info.kind = PathKind::RegularFile;
    } else if (S_ISDIR(status.st_mode)) {
        info.kind = PathKind::Directory;
    } else {
        info.kind = PathKind::OtherFile;
    }
    return info;
}
