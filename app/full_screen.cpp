// Alt+Enter: the window becomes a borderless topmost popup at the screen's
// size with an exclusive full-screen device, and back to exactly the saved
// styles, position and size.
#include "app/full_screen.h"

#include "app/main_window.h"
#include "camera/camera.h"
#include "render/device.h"

bool fullScreen = false;

namespace {

DWORD savedExStyle = 0;
DWORD savedStyle = 0;
RECT savedWindowRect{};

constexpr UINT frameChangedFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_SHOWWINDOW;

void useBackBufferSize(BOOL windowed) {
    presentParams.Windowed = windowed;
    presentParams.BackBufferWidth = static_cast<UINT>(clientWidth);
    presentParams.BackBufferHeight = static_cast<UINT>(clientHeight);
    presentParams.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
}

void enterFullScreen() {
    savedExStyle = static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_EXSTYLE));
    savedStyle = static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE));
    GetWindowRect(mainWindow, &savedWindowRect);
    SetWindowLongA(mainWindow, GWL_EXSTYLE, static_cast<LONG>(WS_EX_LEFT));
    SetWindowLongA(mainWindow, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    SetWindowPos(mainWindow, HWND_TOPMOST, 0, 0, 0, 0, frameChangedFlags);
    clientWidth = GetSystemMetrics(SM_CXSCREEN);
    clientHeight = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(mainWindow, HWND_TOPMOST, 0, 0, clientWidth, clientHeight, SWP_SHOWWINDOW);
    useBackBufferSize(FALSE);
}

void leaveFullScreen() {
    SetWindowLongA(mainWindow, GWL_EXSTYLE, static_cast<LONG>(savedExStyle));
    SetWindowLongA(mainWindow, GWL_STYLE, static_cast<LONG>(savedStyle));
    SetWindowPos(mainWindow, HWND_NOTOPMOST, 0, 0, 0, 0, frameChangedFlags);
    clientWidth = savedWindowRect.right - savedWindowRect.left;
    clientHeight = savedWindowRect.bottom - savedWindowRect.top;
    // The WM_SIZE sent while resizing replaces these with the client size.
    SetWindowPos(mainWindow, HWND_NOTOPMOST, savedWindowRect.left, savedWindowRect.top, clientWidth,
                 clientHeight, SWP_SHOWWINDOW);
    useBackBufferSize(TRUE);
}

} // namespace

void toggleFullScreen() {
    fullScreen = !fullScreen;
    if (fullScreen) {
        enterFullScreen();
    } else {
        leaveFullScreen();
    }
    resetDevice(); // a failure is retried by the main loop
    if (clientWidth > 0 && clientHeight > 0) {
        camera.setPerspective(90.0f, clientAspectRatio(), 0.1f, 100.0f);
    }
}
