#include "platform/sdl/window_registry.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace sdl_window {
namespace {

std::vector<WindowClassEntry>& classes() {
    static std::vector<WindowClassEntry> table;
    return table;
}

std::vector<std::unique_ptr<WindowRecord>>& windows() {
    static std::vector<std::unique_ptr<WindowRecord>> table;
    return table;
}

FrameInsets& captionFrame() {
    static FrameInsets frame;
    return frame;
}

// How long a placement under a window manager watches where the window lands:
// until it has stayed put this long, and never longer than the limit.
inline constexpr Uint64 steadyMilliseconds = 150;
inline constexpr Uint64 holdLimitMilliseconds = 1000;

void quitSdlAtExit() {
    SDL_Quit();
}

} // namespace

bool acquireVideo() {
    static bool held = false;
    if (held) {
        return true;
    }
    nameWindowClassForDesktop();
    // The close control arrives as WM_CLOSE; SDL_QUIT then only stands for a
    // termination signal.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The program minimises its full-screen window itself when it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!startVideo()) {
        return false;
    }
    endPromptlyWhenTheDisplayIsLost();
    endOnHangUpAsOnTermination();
    held = true;
    // Registered after SDL starts, so it runs after the destructors of objects
    // made later (the input devices), which may still call SDL.
    std::atexit(quitSdlAtExit);
    return true;
}

const WindowClassEntry* findClass(std::string_view name) {
    for (const WindowClassEntry& entry : classes()) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

ATOM addClass(const WindowClassEntry& entry) {
    if (findClass(entry.name) != nullptr) {
        return 0;
    }
    static ATOM nextAtom = 0xC000; // where Win32 starts its registered atoms
    WindowClassEntry stored = entry;
    stored.atom = nextAtom++;
    classes().push_back(stored);
    return stored.atom;
}

bool removeClass(std::string_view name) {
    auto& table = classes();
    auto found = std::find_if(table.begin(), table.end(),
                              [&](const WindowClassEntry& entry) { return entry.name == name; });
    if (found == table.end()) {
        return false;
    }
    auto& records = windows();
    for (const auto& record : records) {
        if (record->className == name && !record->destroyed) {
            return false;
        }
    }
    std::erase_if(records, [&](const std::unique_ptr<WindowRecord>& record) {
        if (record->className != name) {
            return false;
        }
        SDL_DestroyWindow(record->sdlWindow);
        return true;
    });
    table.erase(found);
    return true;
}

void addWindow(WindowRecord* window) {
    windows().emplace_back(window);
}

WindowRecord* liveWindow(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    for (const auto& record : windows()) {
        if (record.get() == window) {
            return record->destroyed ? nullptr : record.get();
        }
    }
    return nullptr;
}

WindowRecord* windowForSdlId(Uint32 id) {
    for (const auto& record : windows()) {
        if (!record->destroyed && SDL_GetWindowID(record->sdlWindow) == id) {
            return record.get();
        }
    }
    return nullptr;
}

WindowRecord* firstLiveWindow() {
    for (const auto& record : windows()) {
        if (!record->destroyed) {
            return record.get();
        }
    }
    return nullptr;
}

FrameInsets frameFor(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION ? captionFrame() : FrameInsets{};
}

void learnFrame(const WindowRecord& window) {
    if ((window.style & WS_CAPTION) != WS_CAPTION ||
        (SDL_GetWindowFlags(window.sdlWindow) & SDL_WINDOW_SHOWN) == 0) {
        return;
    }
    FrameInsets frame;
    if (SDL_GetWindowBordersSize(window.sdlWindow, &frame.top, &frame.left, &frame.bottom,
                                 &frame.right) != 0) {
        return;
    }
    // Right after a style change the window manager may not have framed the
    // window yet and reports nothing; keep the frame it reported before.
    if (frame.left + frame.top + frame.right + frame.bottom > 0) {
        captionFrame() = frame;
    }
}

void holdClientPosition(WindowRecord& window, int x, int y) {
    const FrameInsets known = captionFrame();
    if ((window.style & WS_CAPTION) != WS_CAPTION ||
        known.left + known.top + known.right + known.bottom == 0 ||
        (SDL_GetWindowFlags(window.sdlWindow) & SDL_WINDOW_SHOWN) == 0) {
        return;
    }
    const Uint64 start = SDL_GetTicks64();
    Uint64 steadySince = start;
    while (SDL_GetTicks64() - start < holdLimitMilliseconds) {
        SDL_PumpEvents(); // SDL learns where the window manager put the window
        int atX = 0, atY = 0;
        SDL_GetWindowPosition(window.sdlWindow, &atX, &atY);
        const Uint64 now = SDL_GetTicks64();
        if (atX != x || atY != y) {
            SDL_SetWindowPosition(window.sdlWindow, x, y); // with the frame SDL knows by now
            steadySince = now;
        } else if (now - steadySince >= steadyMilliseconds) {
            return;
        }
        SDL_Delay(5);
    }
}

void settlePlacement(WindowRecord& window) {
    if (!window.placedBeforeFrame) {
        return;
    }
    learnFrame(window);
    const FrameInsets frame = frameFor(window.style);
    if (frame.left + frame.top + frame.right + frame.bottom == 0) {
        return; // not framed yet (or no window manager, and nothing to mend)
    }
    window.placedBeforeFrame = false;
    SDL_SetWindowPosition(window.sdlWindow, window.placedClientX, window.placedClientY);
    holdClientPosition(window, window.placedClientX, window.placedClientY);
}

void deliverClientSize(WindowRecord& window, bool always) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.sdlWindow, &width, &height);
    if (!always && width == window.reportedWidth && height == window.reportedHeight) {
        return;
    }
    window.reportedWidth = width;
    window.reportedHeight = height;
    const auto lParam = static_cast<LPARAM>((static_cast<std::uint32_t>(height & 0xFFFF) << 16) |
                                            static_cast<std::uint32_t>(width & 0xFFFF));
    window.procedure(&window, WM_SIZE, 0, lParam);
}

} // namespace sdl_window
