// Window styles, rectangles, placement and the screen's size.
#include "platform/sdl/window_registry.h"

namespace {

RECT outerRect(const WindowRecord& window) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window.sdlWindow, &x, &y);
    SDL_GetWindowSize(window.sdlWindow, &width, &height);
    const FrameInsets frame = sdl_window::frameFor(window.style);
    return RECT{x - frame.left, y - frame.top, x + width + frame.right, y + height + frame.bottom};
}

bool captioned(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// A window whose styles, z-order or place the program changes is no longer
// the device's full-screen window: give it back to the desktop first. While
// SDL holds a window in full screen it ignores border and z-order changes, and
// the window would come back without its frame and still on top.
void leaveDeviceFullScreen(WindowRecord& window) {
    if ((SDL_GetWindowFlags(window.sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window.sdlWindow, 0);
    }
}

// Places the client area so that the window's outer rectangle is the one given.
void placeOuter(WindowRecord& window, int x, int y, int width, int height, bool move, bool size) {
    if (move || size) {
        leaveDeviceFullScreen(window); // so WM_SIZE reports the size it now has
    }
    const FrameInsets frame = sdl_window::frameFor(window.style);
    if (move) {
        SDL_SetWindowPosition(window.sdlWindow, x + frame.left, y + frame.top);
        // Before a window manager has framed the window its frame reads as
        // none, and the frame would land where the client area was meant to.
        const bool frameUnknown = frame.left + frame.top + frame.right + frame.bottom == 0;
        window.placedBeforeFrame = captioned(window.style) && frameUnknown;
        window.placedClientX = x + frame.left;
        window.placedClientY = y + frame.top;
    }
    if (size) {
        int clientWidth = width - frame.left - frame.right;
        int clientHeight = height - frame.top - frame.bottom;
        sdl_window::clientSizeOnPage(window.style, clientWidth, clientHeight);
        SDL_SetWindowSize(window.sdlWindow, clientWidth > 1 ? clientWidth : 1,
                          clientHeight > 1 ? clientHeight : 1);
    }
    if (move) {
        sdl_window::holdClientPosition(window, x + frame.left, y + frame.top);
    }
}

} // namespace

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL /*menu*/, DWORD /*exStyle*/) {
    if (rect == nullptr) {
        return FALSE;
    }
    const FrameInsets frame = sdl_window::frameFor(style);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

int GetSystemMetrics(int index) {
    if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || !sdl_window::acquireVideo()) {
        return 0;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return 0;
    }
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    WindowRecord* window = sdl_window::liveWindow(handle);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdlWindow, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
    WindowRecord* window = sdl_window::liveWindow(handle);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    sdl_window::learnFrame(*window);
    *rect = outerRect(*window);
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL /*repaint*/) {
    WindowRecord* window = sdl_window::liveWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    sdl_window::learnFrame(*window);
    placeOuter(*window, x, y, width, height, true, true);
    sdl_window::deliverClientSize(*window, true);
    return TRUE;
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    WindowRecord* window = sdl_window::liveWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    if ((flags & SWP_NOZORDER) == 0 &&
        (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        leaveDeviceFullScreen(*window);
        SDL_SetWindowAlwaysOnTop(window->sdlWindow,
                                 insertAfter == HWND_TOPMOST ? SDL_TRUE : SDL_FALSE);
    }
    const bool move = (flags & SWP_NOMOVE) == 0;
    const bool size = (flags & SWP_NOSIZE) == 0;
    sdl_window::learnFrame(*window);
    placeOuter(*window, x, y, width, height, move, size);
    if (flags & SWP_SHOWWINDOW) {
        SDL_ShowWindow(window->sdlWindow);
    }
    sdl_window::deliverClientSize(*window, size);
    return TRUE;
}

LONG GetWindowLongA(HWND handle, int index) {
    const WindowRecord* window = sdl_window::liveWindow(handle);
    if (window == nullptr) {
        return 0;
    }
    if (index == GWL_STYLE) {
        return static_cast<LONG>(window->style);
    }
    return index == GWL_EXSTYLE ? static_cast<LONG>(window->exStyle) : 0;
}

// A style change takes effect at once: a style with a caption gets the window
// manager's frame, any other style none. The window never becomes resizable.
LONG SetWindowLongA(HWND handle, int index, LONG value) {
    WindowRecord* window = sdl_window::liveWindow(handle);
    if (window == nullptr || (index != GWL_STYLE && index != GWL_EXSTYLE)) {
        return 0;
    }
    DWORD& field = index == GWL_STYLE ? window->style : window->exStyle;
    const LONG previous = static_cast<LONG>(field);
    if (static_cast<DWORD>(value) != field) {
        leaveDeviceFullScreen(*window);
    }
    if (index == GWL_STYLE) {
        sdl_window::learnFrame(*window);
    }
    field = static_cast<DWORD>(value);
    if (index == GWL_STYLE) {
        SDL_SetWindowBordered(window->sdlWindow, captioned(window->style) ? SDL_TRUE : SDL_FALSE);
    }
    return previous;
}
