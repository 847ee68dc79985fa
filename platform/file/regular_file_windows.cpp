// Reading a regular file on Windows: the UTF-8 path opened wide, for reading
// only and in binary (Windows' own calls translate nothing), and its type
// checked with GetFileType before any byte is read, so a console, a pipe or a
// device named as content is refused at once; a folder does not open as a
// file at all. Opening never waits: a busy pipe fails instead.
#include "platform/file/regular_file_system.h"

#include "platform/file/windows_text.h"

#include <windows.h>

namespace {

HANDLE asHandle(std::intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::intptr_t regular_file_system::openRegular(const char* path, std::uint64_t& size,
                                               std::string& why) {
    const std::wstring wide = windows_text::widePath(path);
    if (wide.empty()) {
        why = std::string("cannot open ") + path + ": the name is not valid UTF-8";
        return closedFile;
    }
    if (isFolder(wide)) {
        why = std::string(path) + " is not a regular file";
        return closedFile;
    }
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        why = std::string("cannot open ") + path + ": " + windows_text::errorText(GetLastError());
        return closedFile;
    }
    LARGE_INTEGER length{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length) ||
        length.QuadPart < 0) {
        CloseHandle(handle);
        why = std::string(path) + " is not a regular file";
        return closedFile;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return reinterpret_cast<std::intptr_t>(handle);
}

std::size_t regular_file_system::readSome(std::intptr_t file, std::uint8_t* bytes,
                                          std::size_t count) {
    const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD n = 0;
    if (!ReadFile(asHandle(file), bytes, chunk, &n, nullptr)) {
        return 0;
    }
    return n;
}

void regular_file_system::closeFile(std::intptr_t file) {
    CloseHandle(asHandle(file));
}
