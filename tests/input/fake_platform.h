#pragma once
// Resets the recording fakes the input tests run on and gives them one shown
// window, which is then the foreground window the devices bind to.
#include "platform/fake/call_log.h"
#include "platform/fake/fake_dinput.h"
#include "platform/fake/fake_window.h"
#include "platform/window.h"

inline HWND resetFakePlatform() {
    fake_input::reset();
    fake::resetWindows();
    fake::clearScripts();
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "InputTestClass";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "InputTestClass", "input test", WS_CAPTION, 0, 0, 640, 480,
                                  nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    fake::clearCalls();
    fake_input::clearCalls();
    return window;
}
