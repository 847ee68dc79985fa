// Creating, showing and destroying the window, and its default message handling.
#include "platform/sdl/window_registry.h"

namespace {

// Every window is created for OpenGL so that the device can draw into it.
Uint32 creationFlags(DWORD style) {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    if ((style & WS_CAPTION) != WS_CAPTION) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    return flags; // never SDL_WINDOW_RESIZABLE: no sizing border, no maximize control
}

} // namespace

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, void* /*menu*/,
                     HINSTANCE /*instance*/, void* /*param*/) {
    const WindowClassEntry* windowClass = className ? sdl_window::findClass(className) : nullptr;
    if (windowClass == nullptr || parent != nullptr || !sdl_window::acquireVideo()) {
        return nullptr;
    }
    // SDL needs at least one pixel each way; MoveWindow gives the real size.
    SDL_Window* sdlWindow = nullptr;
    {
        const sdl_window::DisplayWaitLimit limit("the display (making the window)");
        sdlWindow = SDL_CreateWindow(title ? title : "", x, y, width > 0 ? width : 1,
                                     height > 0 ? height : 1, creationFlags(style));
    }
    if (sdlWindow == nullptr) {
        return nullptr;
    }
    auto* window = new WindowRecord;
    window->sdlWindow = sdlWindow;
    window->procedure = windowClass->procedure;
    window->style = style;
    window->exStyle = exStyle;
    window->className = windowClass->name;
    SDL_GetWindowSize(sdlWindow, &window->reportedWidth, &window->reportedHeight);
    sdl_window::addWindow(window);
    return window;
}

BOOL DestroyWindow(HWND handle) {
    WindowRecord* window = sdl_window::liveWindow(handle);
    if (window == nullptr || window->destroying) {
        return FALSE;
    }
    window->destroying = true;
    SDL_HideWindow(window->sdlWindow);
    window->procedure(window, WM_DESTROY, 0, 0);
    window->destroyed = true;
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

BOOL ShowWindow(HWND handle, int command) {
    WindowRecord* window = sdl_window::liveWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const BOOL wasVisible =
        (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(window->sdlWindow);
        break;
    case SW_MINIMIZE:
        SDL_MinimizeWindow(window->sdlWindow);
        break;
    case SW_RESTORE:
        SDL_RestoreWindow(window->sdlWindow);
        SDL_RaiseWindow(window->sdlWindow);
        break;
    default:
        SDL_ShowWindow(window->sdlWindow);
        SDL_RaiseWindow(window->sdlWindow);
        sdl_window::settlePlacement(*window);
        break;
    }
    return wasVisible;
}

// The device repaints the client area every frame; there is nothing to flush.
BOOL UpdateWindow(HWND handle) {
    return sdl_window::liveWindow(handle) ? TRUE : FALSE;
}

HWND GetForegroundWindow() {
    SDL_Window* focused = SDL_GetKeyboardFocus();
    return focused ? sdl_window::windowForSdlId(SDL_GetWindowID(focused)) : nullptr;
}
