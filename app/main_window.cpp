// The one window: its values and its placement, half the screen each way, centred.
#include "app/main_window.h"

HWND mainWindow = nullptr;
bool windowActive = false;
int clientWidth = 0;
int clientHeight = 0;

namespace {

inline constexpr DWORD mainWindowExStyle = WS_EX_OVERLAPPEDWINDOW;
// No sizing border and no maximize control: only full screen changes the size.
inline constexpr DWORD mainWindowStyle =
    WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

} // namespace

HWND createMainWindow(const WNDCLASSEXA& windowClass) {
    HWND window =
        CreateWindowExA(mainWindowExStyle, windowClass.lpszClassName, "Vantorel", mainWindowStyle,
                        0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    // Integer arithmetic; every division truncates.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int halfWidth = screenWidth / 2;
    const int halfHeight = screenHeight / 2;
    const int left = (screenWidth - halfWidth) / 2;
    const int top = (screenHeight - halfHeight) / 2;

    RECT rect;
    SetRect(&rect, left, top, left + halfWidth, top + halfHeight);
    AdjustWindowRectEx(&rect, mainWindowStyle, FALSE, mainWindowExStyle);
    MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);

    RECT client;
    GetClientRect(window, &client);
    clientWidth = client.right - client.left;
    clientHeight = client.bottom - client.top;
    return window;
}

float clientAspectRatio() {
    return static_cast<float>(clientWidth) / static_cast<float>(clientHeight);
}
