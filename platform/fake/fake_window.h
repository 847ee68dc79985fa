#pragma once
// Test-facing side of the recording window fake: platform/window.h without a
// display. Link vantorel_fake in place of vantorel_sdl.
//
// Every call is written to the shared call log (call_log.h) as one line,
// "Function(arguments)". Well-known indices and handles are written by name,
// style and flag bits in hexadecimal, texts in quotes with line feeds as \n:
//   RegisterClassExA("D3D9WindowClass", 0x23)
//   CreateWindowExA(0x300, "D3D9WindowClass", "Vantorel", 0x6CA0000, 0, 0, 0, 0)
//   GetSystemMetrics(SM_CXSCREEN)
//   SetRect(480, 270, 1440, 810)
//   AdjustWindowRectEx(480, 270, 1440, 810, 0x6CA0000, 0, 0x300)
//   MoveWindow(476, 244, 968, 570, 1)
//   GetClientRect()   GetWindowRect()
//   GetWindowLongA(GWL_STYLE)   SetWindowLongA(GWL_STYLE, 0x80000000)
//   SetWindowPos(HWND_TOPMOST, 0, 0, 1920, 1080, 0x40)
//   ShowWindow(SW_MINIMIZE)   UpdateWindow()   DestroyWindow()
//   DefWindowProcA(WM_SIZE, 0, 0x21C03C0)   PostMessageA(WM_CLOSE, 0, 0)
//   PostQuitMessage(0)   MessageBoxA(null, "Direct3D initialization failed!", "Error", 0x10)
// Messages the fake sends to the window procedure are logged as
// "-> windowProc(WM_SIZE, 0, 0x21C03C0)" before the procedure runs.
//
// The fake keeps one state: the screen, the frame it adds around captioned
// windows, and each window's styles and outer rectangle. Resizing calls send
// WM_SIZE to the window procedure before they return, as the real layer does;
// ShowWindow on a hidden window sends WM_ACTIVATE (WA_ACTIVE) the same way.
// WaitMessage never blocks: nothing arrives that the test did not queue.
// RegisterClassExA, CreateWindowExA and GetDC fail when scripted with a
// negative result (fake::scriptResult("CreateWindowExA", E_FAIL)).
#include "platform/window.h"

#include <deque>
#include <string>

namespace fake {

struct WindowState {
    int screenWidth = 1920;
    int screenHeight = 1080;
    // Added around the client area of a window with a caption.
    int frameLeft = 4, frameTop = 26, frameRight = 4, frameBottom = 4;
    int pixelsPerInch = 96; // GetDeviceCaps(LOGPIXELSY)
    // Messages PeekMessageA hands out, oldest first; PostMessageA appends here.
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitExitCode = 0;
    std::string lastMessageBoxText; // empty until a box was shown
    std::string lastMessageBoxCaption;
    // Showing a hidden window activates it at once, as an X11 desktop does. A
    // Wayland compositor activates a window only once it has drawn: with this
    // clear, the first WaitMessage queues the WM_ACTIVATE instead.
    bool activateOnShow = true;
    bool activationQueued = false;
};

// The one state every fake window call reads.
WindowState& windowState();
// Destroys every fake window and class, and restores the state above; the call
// log is left alone (fake::clearCalls clears it).
void resetWindows();

// The last window CreateWindowExA made (null when none).
HWND lastCreatedWindow();
// Whether the window is shown, minimised, topmost, destroyed.
bool isVisible(HWND window);
bool isMinimized(HWND window);
bool isTopmost(HWND window);
bool isDestroyed(HWND window);
// The outer rectangle, frame included, in screen coordinates.
RECT windowRect(HWND window);
// The client rectangle's size.
int clientWidthOf(HWND window);
int clientHeightOf(HWND window);

// Calls the window's procedure now, as the system sends a message; logged.
LRESULT sendToWindow(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Appends a message for PeekMessageA to hand out.
void queueMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// "WM_SIZE", "SW_MINIMIZE", ...: the names the log uses (hexadecimal otherwise).
std::string messageName(UINT message);

} // namespace fake
