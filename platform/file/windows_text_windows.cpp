/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into one line of UTF-8.
 * Both conversions ask the system for the length first, then fill a string of exactly that size.
 * errorText tries errnoFor first and falls back to the system's own message, which passes through
 * utf8 on its way out.
 */
#include "platform/file/windows_text.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace windows_text {

std::wstring widePath(const char* utf8Text) {
    if (utf8Text == nullptr || utf8Text[0] == '\0') {
        return {};
    }
    // The source length of -1 counts the terminator too, so "a" gives 2, and 1 or less means
    // failure or no text. The flag makes malformed UTF-8 fail with 0 instead of being replaced.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Text, -1, nullptr, 0);
    if (length <= 1) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Text, -1, wide.data(), length);
    wide.pop_back(); // the terminator
    return wide;
}

std::string utf8(const wchar_t* wide) {
    if (wide == nullptr || wide[0] == L'\0') {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.pop_back();
    return text;
}

// The C library's words for the failures a user meets most, so the program
// says the same on every target ("No such file or directory"); the system's
// own message for the rest.
int errnoFor(unsigned long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    // Zero tells errorText that no C library wording applies.
    default:
        return 0;
    }
}

std::string errorText(unsigned long code) {
    if (const int number = errnoFor(code); number != 0) {
        return std::strerror(number);
    }
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = length > 0 ? utf8(message) : std::string();
    // The system allocated this buffer, so it goes back through LocalFree, which accepts the null
    // left by a failed call.
    LocalFree(message);
    // System messages usually end in a full stop and a line break, which would split the caller's
    // one-line reason.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "Windows error " + std::to_string(code) : text;
}

} // namespace windows_text
