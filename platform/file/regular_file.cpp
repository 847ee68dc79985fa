// readRegularFile's steps that are the same on every target; the system's
// calls are in regular_file_posix.cpp and regular_file_windows.cpp.
#include "platform/file/regular_file.h"

#include "platform/file/regular_file_system.h"

namespace {

// Reads a file into memory in one pass: open, compare the size with the limit, then read until
// that size is reached. OpenFile's destructor closes the file on each return after a successful
// open. fail stores the reason if the caller wants it and returns false, so a check can end the
// read in one statement.
bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Closes the file on every path out.
struct OpenFile {
    std::intptr_t file;
    ~OpenFile() {
        if (file != regular_file_system::closedFile) {
            regular_file_system::closeFile(file);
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
    std::uint64_t size = 0;
    std::string why;
    const OpenFile opened{regular_file_system::openRegular(path, size, why)};
    if (opened.file == regular_file_system::closedFile) {
        return fail(error, why);
    }
    std::size_t wanted = static_cast<std::size_t>(size);
    if (size > limit) {
        if (overLimit == OverLimit::Refuse) {
            return fail(error,
                        std::string(path) + " is larger than " + std::to_string(limit) + " bytes");
        }
        // With a limit of 100, a 5000-byte file yields 101 bytes, one more than a file within the
        // limit can.
        wanted = limit + 1;
    }
    bytes.resize(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const std::size_t n =
            regular_file_system::readSome(opened.file, bytes.data() + got, wanted - got);
        if (n == 0) {
            break;
        }
        got += n;
    }
    // Reached when a read gave 0 early, by an error or because the file shrank after it was
    // opened.
    if (got != wanted) {
        bytes.clear();
        return fail(error, std::string("cannot read ") + path);
    }
    return true;
}
