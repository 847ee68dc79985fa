// Message boxes in the browser: the text goes to standard error (the
// console), and into the page itself, where the page's showMessage (our
// index.html) puts it over the canvas. A dialog would stop the page; the
// message stays in view instead.
#include "platform/window.h"

#include <emscripten/emscripten.h>

#include <cstdio>

namespace {

// The Win32 name of the result MessageBoxA returns for its one button.
inline constexpr int IDOK = 1; // NOLINT(readability-identifier-naming)

} // namespace

// The JavaScript below is not C++: clang-format leaves it alone.
// clang-format off
// NOLINTBEGIN: the page's function, called by name from JavaScript glue.
EM_JS(void, showMessageInPage, (const char* caption, const char* text, int isError), {
    if (typeof Module.showMessage === 'function') {
        Module.showMessage(UTF8ToString(caption), UTF8ToString(text), isError !== 0);
    }
});
// NOLINTEND
// clang-format on

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    const char* shownText = text ? text : "";
    const char* shownCaption = caption ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    showMessageInPage(shownCaption, shownText, (type & 0xF0) == MB_ICONERROR ? 1 : 0);
    return IDOK;
}
