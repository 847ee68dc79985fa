// Only a page opened for its tests (index.html?test) sets
// Module.noteDrawnTexts; otherwise each text costs one call that returns.
#include "platform/gl/drawn_text.h"

#include <emscripten/emscripten.h>

// The JavaScript below is not C++: clang-format leaves it alone.
// clang-format off
// NOLINTBEGIN: JavaScript glue, named as the page calls it.
EM_JS(void, keepDrawnTextInPage, (const char* text, int length), {
    if (!Module.noteDrawnTexts) {
        return;
    }
    const kept = Module.drawnTexts;
    kept.push(UTF8ToString(text, length));
    if (kept.length > 16) {
        kept.splice(0, kept.length - 16);
    }
});
// NOLINTEND
// clang-format on

void noteDrawnText(const char* text, std::size_t length) {
    keepDrawnTextInPage(text, static_cast<int>(length));
}
