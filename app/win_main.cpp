// The entry point: the window class, the window, start-up, the message loop and
// shut-down.
#include "app/win_main.h"

#include "app/frame_timer.h"
#include "app/frame_update.h"
#include "app/hud_status.h"
#include "app/main_window.h"
#include "app/processor_binding.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/window_procedure.h"
#include "render/device.h"
#include "render/frame.h"

namespace {

inline constexpr const char* windowClassName = "D3D9WindowClass";

WNDCLASSEXA makeWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass;
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = windowClassName;
    windowClass.hIconSm = nullptr;
    return windowClass;
}

// One active pass: time, update, then draw unless a needed reset failed.
void runFramePass() {
    const float elapsedSeconds = FrameTimer::elapsedSeconds();
    updateFrame(elapsedSeconds);
    if (device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET && !resetDevice()) {
        return;
    }
    renderFrame(mainWindow, gatherHudStatus());
}

// Frames back to back while the window is active, asleep in WaitMessage while
// it is not. Returns the exit code that WM_QUIT carries.
int runMessageLoop() {
    MSG message;
    for (;;) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (windowActive) {
            runFramePass();
        } else {
            WaitMessage();
        }
    }
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, char* /*commandLine*/,
            int showCommand) {
    const WNDCLASSEXA windowClass = makeWindowClass(instance);
    if (!RegisterClassExA(&windowClass)) {
        return 0;
    }
    mainWindow = createMainWindow(windowClass);
    if (mainWindow == nullptr) {
        return 0;
    }
    bindToFirstProcessor();
    if (!initApplication()) {
        shutdownApplication();
        UnregisterClassA(windowClassName, instance);
        return 0;
    }
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    const int exitCode = runMessageLoop();
    shutdownApplication();
    UnregisterClassA(windowClassName, instance);
    return exitCode;
}
