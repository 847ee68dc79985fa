// The canvas's size comes from the page (app/web/page_canvas.js): the
// drawing-buffer size it makes room for is in Module.canvasPixelSize, kept
// current as the browser window changes. A captioned window takes that size;
// a popup (the full-screen window) keeps the screen's size it asks for.
#include "platform/sdl/window_registry.h"
#include "platform/session/session_journal.h"

#include <emscripten/emscripten.h>

namespace {

bool captioned(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

} // namespace

// The JavaScript below is not C++: clang-format leaves it alone.
// clang-format off
// NOLINTBEGIN: JavaScript glue, named as the page sets it.
EM_JS(int, readPageCanvasSize, (int* size), {
    const area = Module.canvasPixelSize;
    if (!area || !(area.width >= 1) || !(area.height >= 1)) {
        return 0;
    }
    HEAP32[size >> 2] = area.width;
    HEAP32[(size >> 2) + 1] = area.height;
    return 1;
});

// Whether the program holds its window in full screen (a popup), for the
// page to tell the browser leaving full screen from the program leaving it.
EM_JS(void, notePageWindowMode, (int fullScreen), {
    Module.windowFullScreen = fullScreen !== 0;
});

EM_JS(double, readPagePixelRatio, (), {
    const area = Module.canvasPixelSize;
    return area && area.textScale > 0 ? area.textScale : 0;
});
// NOLINTEND
// clang-format on

namespace sdl_window {

bool clientSizeOnPage(DWORD style, int& width, int& height) {
    int size[2] = {0, 0};
    if (!captioned(style) || readPageCanvasSize(size) == 0) {
        return false;
    }
    width = size[0];
    height = size[1];
    return true;
}

void followPageArea() {
    WindowRecord* window = firstLiveWindow();
    if (window == nullptr) {
        return;
    }
    notePageWindowMode(captioned(window->style) ? 0 : 1);
    if (session::mode() == SessionMode::Replay) {
        return;
    }
    int width = 0, height = 0;
    if (!clientSizeOnPage(window->style, width, height)) {
        return;
    }
    int current[2] = {0, 0};
    SDL_GetWindowSize(window->sdlWindow, &current[0], &current[1]);
    if (current[0] != width || current[1] != height) {
        SDL_SetWindowSize(window->sdlWindow, width, height);
    }
}

bool pagePixelRatio(float& ratio) {
    const double pageRatio = readPagePixelRatio();
    if (!(pageRatio > 0.0)) {
        return false;
    }
    ratio = static_cast<float>(pageRatio);
    return true;
}

} // namespace sdl_window
