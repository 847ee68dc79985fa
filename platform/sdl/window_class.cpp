// Window classes, and the stock icon and cursor a class names.
#include "platform/sdl/window_registry.h"

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) ||
        windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpszClassName[0] == '\0') {
        return 0;
    }
    if (!sdl_window::acquireVideo()) {
        return 0;
    }
    WindowClassEntry entry;
    entry.name = windowClass->lpszClassName;
    entry.procedure = windowClass->lpfnWndProc;
    entry.instance = windowClass->hInstance;
    entry.style = windowClass->style;
    return sdl_window::addClass(entry);
}

BOOL UnregisterClassA(const char* className, HINSTANCE /*instance*/) {
    if (className == nullptr) {
        return FALSE;
    }
    return sdl_window::removeClass(className) ? TRUE : FALSE;
}

// The desktop draws its own icon and arrow cursor; the handles only need to be
// distinct and non-null for the stock names.
HICON LoadIconA(HINSTANCE instance, const char* name) {
    static int applicationIcon = 0;
    return instance == nullptr && name == IDI_APPLICATION ? &applicationIcon : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
    static int arrowCursor = 0;
    return instance == nullptr && name == IDC_ARROW ? &arrowCursor : nullptr;
}
