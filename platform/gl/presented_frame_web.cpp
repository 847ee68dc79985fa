// The page reads Module.firstFramePresentedAt (milliseconds since navigation,
// the clock of performance.now()) to time its start-up, and hears of the first
// frame through Module.onFirstFrame (the loading bar stays until then).
#include "platform/gl/presented_frame.h"

#include <emscripten/emscripten.h>

// The JavaScript below is not C++: clang-format leaves it alone.
// clang-format off
// NOLINTBEGIN: JavaScript glue, named as the page reads it.
EM_JS(void, markFirstFrameInPage, (), {
    Module.firstFramePresentedAt = performance.now();
    if (typeof Module.onFirstFrame === 'function') {
        Module.onFirstFrame();
    }
});
// NOLINTEND
// clang-format on

void notePresentedFrame() {
    static bool marked = false;
    if (!marked) {
        marked = true;
        markFirstFrameInPage();
    }
}
