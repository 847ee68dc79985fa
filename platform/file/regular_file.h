#pragma once
// Reading a content file whole. Only regular files are read: the file is
// opened without blocking and checked before any byte is read, so a FIFO, a
// device or a directory named as content is refused at once instead of being
// waited on or read without end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What happens to a file longer than the limit.
enum class OverLimit {
    Refuse,     // the read fails
    ReadPrefix, // the first limit + 1 bytes are read, so the caller sees it is too long
};

// Reads the file at path into bytes. On failure returns false, leaves bytes
// empty and, when error is given, says why in one line naming the path.
bool readRegularFile(const char* path, std::size_t limit, OverLimit overLimit,
                     std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
