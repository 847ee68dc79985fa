// Message boxes: the text always goes to standard error; a desktop dialog is
// shown too, unless VANTOREL_NO_MESSAGE_BOX is set (tests and headless runs) or
// no dialog can be shown.
#include "platform/sdl/window_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The Win32 name of the result MessageBoxA returns for its one button.
inline constexpr int IDOK = 1; // NOLINT(readability-identifier-naming)

bool dialogsSuppressed() {
    const char* value = std::getenv("VANTOREL_NO_MESSAGE_BOX");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

Uint32 boxFlags(UINT type) {
    return (type & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
}

} // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    const char* shownText = text ? text : "";
    const char* shownCaption = caption ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    if (!dialogsSuppressed()) {
        const WindowRecord* window = sdl_window::liveWindow(owner);
        SDL_ShowSimpleMessageBox(boxFlags(type), shownCaption, shownText,
                                 window ? window->sdlWindow : nullptr);
    }
    return IDOK;
}
