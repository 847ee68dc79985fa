// The message queue: posted messages, SDL's events translated to window
// messages, and the quit request.
#include "platform/sdl/input_events.h"
#include "platform/sdl/window_registry.h"
#include "platform/session/session_journal.h"

#include <deque>

namespace {

// A message waiting in the queue, and whether the window system delivered it
// (a recording keeps those and only notes where posted ones were taken).
struct QueuedMessage {
    MSG message;
    bool fromWindowSystem = false;
};

std::deque<QueuedMessage>& readyMessages() {
    static std::deque<QueuedMessage> queue;
    return queue;
}

struct QuitRequest {
    bool posted = false;
    int exitCode = 0;
};

QuitRequest& quitRequest() {
    static QuitRequest request;
    return request;
}

// How long WaitMessage sleeps in SDL before it pumps SDL's queue again.
inline constexpr int waitSliceMilliseconds = 100;

// The event WaitMessage woke up for, kept for the next PeekMessageA.
struct HeldEvent {
    bool held = false;
    SDL_Event event{};
};

HeldEvent& heldEvent() {
    static HeldEvent slot;
    return slot;
}

bool takeSdlEvent(SDL_Event& event) {
    HeldEvent& slot = heldEvent();
    if (slot.held) {
        slot.held = false;
        event = slot.event;
        return true;
    }
    return SDL_PollEvent(&event) == 1;
}

bool translateWindowEvent(const SDL_WindowEvent& event, MSG& message) {
    WindowRecord* window = sdl_window::windowForSdlId(event.windowID);
    if (window == nullptr) {
        return false;
    }
    // The window manager frames a new window some time after it is shown.
    sdl_window::settlePlacement(*window);
    message = MSG{window, 0, 0, 0};
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        message.message = WM_ACTIVATE;
        message.wParam = WA_ACTIVE;
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        message.message = WM_ACTIVATE;
        message.wParam = WA_INACTIVE;
        return true;
    case SDL_WINDOWEVENT_CLOSE:
        message.message = WM_CLOSE;
        return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The size now, not the event's: a later resize may already have
        // happened and been reported synchronously.
        int width = 0, height = 0;
        SDL_GetWindowSize(window->sdlWindow, &width, &height);
        if (width == window->reportedWidth && height == window->reportedHeight) {
            return false;
        }
        window->reportedWidth = width;
        window->reportedHeight = height;
        message.message = WM_SIZE;
        message.lParam = static_cast<LPARAM>((static_cast<std::uint32_t>(height & 0xFFFF) << 16) |
                                             static_cast<std::uint32_t>(width & 0xFFFF));
        return true;
    }
    default:
        return false;
    }
}

bool translateEvent(const SDL_Event& event, MSG& message) {
    if (event.type == SDL_WINDOWEVENT) {
        return translateWindowEvent(event.window, message);
    }
    if (event.type == SDL_QUIT) {
        // A termination signal: close the window as its close control would.
        WindowRecord* window = sdl_window::firstLiveWindow();
        if (window != nullptr) {
            message = MSG{window, WM_CLOSE, 0, 0};
            return true;
        }
    }
    return false;
}

// During a replay, what the user does to the real window to end it: ESC, the
// close box, or a termination signal; nullptr for any other event.
const char* endsTheReplay(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        return "a termination signal";
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        return "the close box";
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        return "ESC";
    }
    return nullptr;
}

// Moves every pending SDL event into the ready queue, showing each to the
// input layer first. A replay takes the window system's messages from its
// file instead: SDL's are dropped, and ESC, the close box or a termination
// signal ends the replay.
void drainSdlEvents() {
    const bool replaying = session::mode() == SessionMode::Replay;
    sdl_window::followPageArea();
    SDL_Event event;
    while (takeSdlEvent(event)) {
        inputObserveEvent(event);
        if (replaying) {
            if (const char* how = endsTheReplay(event)) {
                session::interruptReplay(how);
            }
            continue;
        }
        MSG message;
        if (translateEvent(event, message)) {
            readyMessages().push_back(QueuedMessage{message, true});
        }
    }
}

bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && message.hwnd != window) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message.message >= filterMin && message.message <= filterMax;
}

// Takes the first posted message (or the quit request) that matches.
bool takeQueued(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    auto& queue = readyMessages();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (matches(it->message, window, filterMin, filterMax)) {
            *message = it->message;
            if (removeFlags & PM_REMOVE) {
                session::recordTakenMessage(it->message, it->fromWindowSystem);
                queue.erase(it);
            }
            return true;
        }
    }
    QuitRequest& quit = quitRequest();
    const MSG quitMessage{nullptr, WM_QUIT, static_cast<WPARAM>(quit.exitCode), 0};
    if (quit.posted && window == nullptr && matches(quitMessage, nullptr, filterMin, filterMax)) {
        *message = quitMessage;
        if (removeFlags & PM_REMOVE) {
            session::recordTakenMessage(quitMessage, false);
            quit.posted = false;
        }
        return true;
    }
    return false;
}

// A replay's PeekMessageA: the recording says whether the window system's
// next message comes now, or which kind the program took here.
BOOL takeReplayed(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    MSG recorded{};
    switch (session::takeReplayedMessage(recorded)) {
    case session::ReplayedMessage::FromWindowSystem:
        recorded.hwnd = sdl_window::firstLiveWindow();
        *message = recorded;
        return TRUE;
    case session::ReplayedMessage::Posted:
        return takeQueued(message, window, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
    case session::ReplayedMessage::None:
        break;
    }
    return FALSE;
}

} // namespace

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (message == nullptr) {
        return FALSE;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        drainSdlEvents();
    }
    if (session::mode() == SessionMode::Replay && (removeFlags & PM_REMOVE)) {
        return takeReplayed(message, window, filterMin, filterMax, removeFlags);
    }
    return takeQueued(message, window, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
}

// No character messages: the program reads keys through the input devices.
BOOL TranslateMessage(const MSG* /*message*/) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr) {
        return 0;
    }
    WindowRecord* window = sdl_window::liveWindow(message->hwnd);
    if (window == nullptr) {
        return 0;
    }
    return window->procedure(window, message->message, message->wParam, message->lParam);
}

BOOL WaitMessage() {
    if (session::mode() == SessionMode::Replay) {
        session::replayWaitsForMessage(); // the next message is in the file, not on the way
        return TRUE;
    }
    if (!readyMessages().empty() || quitRequest().posted || heldEvent().held) {
        return TRUE;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return FALSE; // nothing could ever arrive
    }
    // SDL's X11 backend holds a focus change back for a moment after a display
    // mode change and turns it into an event only when its queue is pumped
    // again. One endless wait would then sleep through the window getting its
    // focus back; waiting in slices pumps the queue every slice. A slice that
    // SDL ends before its time (by its clock, often a millisecond early) hands
    // back to the caller's message loop, which looks at its queue again and
    // waits anew: that is a wake-up, not an error.
    HeldEvent& slot = heldEvent();
    for (;;) {
        const Uint64 start = SDL_GetTicks64();
        if (SDL_WaitEventTimeout(&slot.event, waitSliceMilliseconds) == 1) {
            slot.held = true;
            return TRUE;
        }
        if (SDL_GetTicks64() - start < waitSliceMilliseconds) {
            return TRUE;
        }
    }
}

void PostQuitMessage(int exitCode) {
    quitRequest() = QuitRequest{true, exitCode};
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* window = sdl_window::liveWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    readyMessages().push_back(QueuedMessage{MSG{window, message, wParam, lParam}, false});
    return TRUE;
}
