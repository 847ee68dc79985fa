// Reading a regular file whole on Windows: the UTF-8 path opened wide, for
// reading only and in binary (Windows' own calls translate nothing), and its
// type checked with GetFileType before any byte is read, so a console, a pipe
// or a device named as content is refused at once; a folder does not open as
// a file at all. Opening never waits: a busy pipe fails instead.
#include "platform/file/regular_file.h"

#include "platform/file/windows_text.h"

#include <windows.h>

namespace {

bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Closes the handle on every path out.
struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

bool readRegularFile(const char* path, std::size_t limit, OverLimit overLimit,
                     std::vector<std::uint8_t>& bytes, std::string* error) {
    bytes.clear();
    if (path == nullptr) {
        return fail(error, "no path given");
    }
    const std::wstring wide = windows_text::widePath(path);
    if (wide.empty()) {
        return fail(error, std::string("cannot open ") + path + ": the name is not valid UTF-8");
    }
    if (isFolder(wide)) {
        return fail(error, std::string(path) + " is not a regular file");
    }
    const FileHandle file{CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
        return fail(error, std::string("cannot open ") + path + ": " +
                               windows_text::errorText(GetLastError()));
    }
    LARGE_INTEGER size{};
    if (GetFileType(file.handle) != FILE_TYPE_DISK || !GetFileSizeEx(file.handle, &size) ||
        size.QuadPart < 0) {
        return fail(error, std::string(path) + " is not a regular file");
    }
    std::size_t wanted = static_cast<std::size_t>(size.QuadPart);
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
        if (overLimit == OverLimit::Refuse) {
            return fail(error,
                        std::string(path) + " is larger than " + std::to_string(limit) + " bytes");
        }
        wanted = limit + 1;
    }
    bytes.resize(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const std::size_t chunk = wanted - got > 0x40000000 ? 0x40000000 : wanted - got;
        DWORD n = 0;
        if (!ReadFile(file.handle, bytes.data() + got, static_cast<DWORD>(chunk), &n, nullptr) ||
            n == 0) {
            break;
        }
        got += n;
    }
    if (got != wanted) {
        bytes.clear();
        return fail(error, std::string("cannot read ") + path);
    }
    return true;
}
