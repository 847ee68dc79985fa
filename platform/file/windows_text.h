#pragma once
// Text at the edge of Windows' file calls, for the *_windows.cpp files of this
// folder: the program's UTF-8 paths as the UTF-16 the wide calls take, and a
// Windows error code as a line of UTF-8.
#include <string>

namespace windows_text {

// The UTF-16 form of a UTF-8 path; empty when the text is not valid UTF-8.
std::wstring widePath(const char* utf8);

// The UTF-8 form of a UTF-16 text.
std::string utf8(const wchar_t* wide);

// A Windows error code (GetLastError) as one line: the C library's words for
// the common failures (a missing file, access denied, a full disk), so the
// program says the same on every target, else the system's message.
std::string errorText(unsigned long code);

} // namespace windows_text
