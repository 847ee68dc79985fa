#pragma once
// A window of a test class whose procedure records every message it is sent,
// and a pump that dispatches the queue until a wanted message has arrived.
#include "platform/sdl/window_record.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace window_test {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Received>& received() {
    static std::vector<Received> log;
    return log;
}

inline int quitCode = 0; // what WM_DESTROY posts

inline LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received().push_back(Received{message, wParam, lParam});
    if (message == WM_DESTROY) {
        PostQuitMessage(quitCode);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

inline constexpr DWORD captionedStyle =
    WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

inline WNDCLASSEXA recordingClass(const char* name) {
    WNDCLASSEXA windowClass;
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = name;
    return windowClass;
}

// Dispatches messages until one satisfies wanted, or about five seconds pass.
// Returns the message, or WM_NULL (0) on time-out; WM_QUIT is returned too.
inline MSG pumpUntil(const std::function<bool(const MSG&)>& wanted) {
    const Uint64 deadline = SDL_GetTicks64() + 5000;
    while (SDL_GetTicks64() < deadline) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message != WM_QUIT) {
                DispatchMessageA(&message);
            }
            if (wanted(message)) {
                return message;
            }
        }
        SDL_Delay(5);
    }
    return MSG{};
}

// Dispatches whatever arrives during the given time.
inline void pumpFor(Uint64 milliseconds) {
    const Uint64 end = SDL_GetTicks64() + milliseconds;
    while (SDL_GetTicks64() < end) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message != WM_QUIT) {
                DispatchMessageA(&message);
            }
        }
        SDL_Delay(5);
    }
}

inline bool sawMessage(UINT message, WPARAM wParam) {
    for (const Received& r : received()) {
        if (r.message == message && r.wParam == wParam) {
            return true;
        }
    }
    return false;
}

} // namespace window_test
