// The window procedure: tracks the client size and whether the window is active.
#include "app/window_procedure.h"

#include "app/full_screen.h"
#include "app/main_window.h"

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        clientWidth = LOWORD(static_cast<std::uintptr_t>(lParam));
        clientHeight = HIWORD(static_cast<std::uintptr_t>(lParam));
        break;
    case WM_ACTIVATE:
        // The whole wParam is compared: a minimized state in its high word
        // leaves the activation as it was.
        if (wParam == WA_INACTIVE) {
            if (fullScreen) {
                ShowWindow(window, SW_MINIMIZE);
            }
            windowActive = false;
        } else if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE) {
            windowActive = true;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
