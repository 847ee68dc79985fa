#pragma once
// What a path names, looked at without opening it for reading or writing (so
// a FIFO or a device is never waited on), and which file that is: two
// spellings of one file (a symbolic link, "a/../a/b", a hard link) have the
// same identity. Links are followed. On POSIX the identity is the device and
// inode number.
#include <cstdint>
#include <string>

struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

enum class PathKind {
    Missing,     // nothing by that name, or a folder on the way is missing
    RegularFile, // identity is set
    Directory,   // identity is set
    OtherFile,   // a FIFO, a device, a socket: never read or written as a file
    Unreachable, // it cannot be looked at (a folder on the way is closed or a file)
};

struct PathInfo {
    PathKind kind = PathKind::Missing;
    FileIdentity identity;
    std::string problem; // for Unreachable: why, in a few words
};

PathInfo inspectPath(const char* path);
