// The SDL message queue: posted messages, translated SDL events, the close and
// quit path, and WaitMessage keeping the event it woke for.
#include "window_test_support.h"
#include "x_window_probe.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace window_test;

// Drives the queue from one side and reads it from the other: tests post messages or push raw SDL
// events, then use PeekMessageA to see what comes out, while WaitMessage is tested for when it
// wakes. The fixture places one window per test and empties the queue and the record behind
// received(), so a test sees only what it caused. DispatchMessageA is the step that carries a
// message on to the class procedure, which fills that record. The queue and quitCode outlive a
// test, so setup resets them and teardown drains again after destroying the window.
class SdlMessageQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        received().clear();
        quitCode = 0;
        windowClass_ = recordingClass("QueueTestClass");
        ASSERT_NE(RegisterClassExA(&windowClass_), 0) << SDL_GetError();
        window_ = CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, "QueueTestClass", "Vantorel",
                                  captionedStyle, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        MoveWindow(window_, 100, 100, 320, 240, TRUE);
        drain();
        // MoveWindow calls the procedure directly, so its WM_SIZE lands in the record and not in
        // the queue; without this second clearing the dispatch test would count more than one
        // message.
        received().clear();
    }
    void TearDown() override {
        DestroyWindow(window_);
        drain();
        EXPECT_TRUE(UnregisterClassA("QueueTestClass", nullptr));
    }
    static void drain() {
        MSG message;
        // PeekMessageA returns true for WM_QUIT as well, so a pending quit is removed like any
        // other message and cannot leak into the next test.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Puts a window event for our window on SDL's queue, as the server would.
    void pushWindowEvent(Uint8 event) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(window_->sdlWindow);
        SDL_PushEvent(&e);
    }
    WNDCLASSEXA windowClass_;
    HWND window_ = nullptr;
};

struct TranslationCase {
    const char* name;
    Uint8 event;
    UINT message;
    WPARAM wParam;
};

class EventTranslation : public SdlMessageQueueTest,
                         public ::testing::WithParamInterface<TranslationCase> {};

TEST_P(EventTranslation, BecomesTheWindowMessage) {
    const TranslationCase& c = GetParam();
    pushWindowEvent(c.event);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, window_);
    EXPECT_EQ(message.message, c.message);
    EXPECT_EQ(message.wParam, c.wParam);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "one message per event";
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventTranslation,
    ::testing::Values(
        TranslationCase{"FocusGained", SDL_WINDOWEVENT_FOCUS_GAINED, WM_ACTIVATE, WA_ACTIVE},
        TranslationCase{"FocusLost", SDL_WINDOWEVENT_FOCUS_LOST, WM_ACTIVATE, WA_INACTIVE},
        TranslationCase{"Close", SDL_WINDOWEVENT_CLOSE, WM_CLOSE, 0}),
    [](const ::testing::TestParamInfo<TranslationCase>& info) { return info.param.name; });

TEST_F(SdlMessageQueueTest, SizeEventsCarryTheCurrentSizeOnceOnly) {
    // MoveWindow already reported 320 x 240; a late event for it says nothing new.
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // A size change the layer has not reported yet becomes one WM_SIZE.
    SDL_SetWindowSize(window_->sdlWindow, 400, 300);
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    const MSG size = pumpUntil([](const MSG& m) { return m.message == WM_SIZE; });
    ASSERT_EQ(size.message, WM_SIZE);
    // The low word is the width and the high word the height: 400 x 300 arrives as 0x012C0190.
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(size.lParam)), 400);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(size.lParam)), 300);
}

// WM_CLOSE stays a plain queued message until DispatchMessageA hands it over; that one call
// destroys the window, delivers WM_DESTROY straight to the procedure and leaves WM_QUIT queued.
// quitCode therefore has to be set before the dispatch, and comes back as the quit's wParam.
TEST_F(SdlMessageQueueTest, CloseLeadsThroughDestroyToQuitWithTheExitCode) {
    quitCode = 3;
    ASSERT_TRUE(PostMessageA(window_, WM_CLOSE, 0, 0));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(message.message, WM_CLOSE);
    DispatchMessageA(&message);
    EXPECT_TRUE(sawMessage(WM_DESTROY, 0));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "quit is handed out once";
    RECT rect;
    EXPECT_FALSE(GetClientRect(window_, &rect)) << "the window is gone";
}

TEST_F(SdlMessageQueueTest, QuitWaitsBehindPendingMessages) {
    PostQuitMessage(5);
    PostMessageA(window_, WM_SIZE, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_SIZE);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "NOREMOVE left it queued";
    EXPECT_EQ(message.wParam, 5u);
}

// SDL turns SIGINT and SIGTERM into SDL_QUIT, which names no window. The layer has to supply the
// window itself, and WM_CLOSE rather than WM_QUIT lets the program go down its usual closing path.
TEST_F(SdlMessageQueueTest, TerminationSignalClosesTheWindow) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(message.hwnd, window_);
}

TEST_F(SdlMessageQueueTest, WaitMessageKeepsTheEventItWokeFor) {
    // The window manager asks the window to close while WaitMessage blocks,
    // a few of its quiet slices after it began. The request comes over an X
    // connection of its own, delivered before the sender ends: nothing is
    // still on its way to the window when the fixture destroys it.
    const unsigned long xWindow = xWindowOf(window_->sdlWindow);
    ASSERT_NE(xWindow, 0u) << "an X window";
    std::atomic<bool> sent = false;
    std::thread sender([xWindow, &sent] {
        SDL_Delay(350);
        sent = requestCloseAsTheWindowManager(xWindow);
    });
    // A wait may hand back before the request came, as to the program's
    // message loop, which then looks and waits again.
    MSG message;
    bool taken = false;
    const Uint64 giveUpAt = SDL_GetTicks64() + 5000;
    while (!(taken = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) &&
           SDL_GetTicks64() < giveUpAt) {
        ASSERT_TRUE(WaitMessage()) << "a quiet slice is not an error";
    }
    sender.join();
    ASSERT_TRUE(sent);
    ASSERT_TRUE(taken) << "the close request never came";
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(message.hwnd, window_);
}

TEST_F(SdlMessageQueueTest, WaitMessageWakesWhenTheFocusComesBackToAFullScreenWindow) {
    // SDL holds a focus change back for a moment after a display mode change;
    // the inactive program's WaitMessage must still be woken by it, with no
    // further event arriving.
    ShowWindow(window_, SW_SHOWDEFAULT);
    const auto activation = [](WPARAM state) {
        return [state](const MSG& m) { return m.message == WM_ACTIVATE && m.wParam == state; };
    };
    ASSERT_EQ(pumpUntil(activation(WA_ACTIVE)).message, WM_ACTIVATE);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ASSERT_EQ(SDL_SetWindowDisplayMode(window_->sdlWindow, &desktop), 0);
    ASSERT_EQ(SDL_SetWindowFullscreen(window_->sdlWindow, SDL_WINDOW_FULLSCREEN), 0);
    pumpFor(500);
    ASSERT_TRUE(setXFocus(window_->sdlWindow, false));
    ASSERT_EQ(pumpUntil(activation(WA_INACTIVE)).message, WM_ACTIVATE);

    // Leaving and entering full screen changes the mode; the focus comes back
    // right after, as when the user switches back to the program.
    ASSERT_EQ(SDL_SetWindowFullscreen(window_->sdlWindow, 0), 0);
    ASSERT_EQ(SDL_SetWindowFullscreen(window_->sdlWindow, SDL_WINDOW_FULLSCREEN), 0);
    ASSERT_TRUE(setXFocus(window_->sdlWindow, true));
    // A watchdog wakes the wait after three seconds, should the focus never
    // come; it ends as soon as the focus has come.
    std::mutex watch;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> gaveUp = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(watch);
        if (!finished.wait_for(lock, std::chrono::seconds(3), [&] { return done; })) {
            gaveUp = true;
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        }
    });
    bool active = false;
    while (!active && !gaveUp) {
        WaitMessage();
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            active = active || (message.message == WM_ACTIVATE && message.wParam == WA_ACTIVE);
        }
    }
    const bool wokenByTheFocus = active && !gaveUp;
    {
        const std::lock_guard<std::mutex> lock(watch);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    SDL_SetWindowFullscreen(window_->sdlWindow, 0);
    EXPECT_TRUE(wokenByTheFocus) << "WaitMessage slept through the focus coming back";
}

TEST_F(SdlMessageQueueTest, WaitMessageReturnsAtOnceWhenSomethingIsQueued) {
    PostMessageA(window_, WM_SIZE, 0, 0);
    EXPECT_TRUE(WaitMessage());
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // With nothing else queued, the pending quit alone has to count as something to return for;
    // otherwise this wait would have no event to end it.
    PostQuitMessage(0);
    EXPECT_TRUE(WaitMessage());
}

TEST_F(SdlMessageQueueTest, FiltersSelectByWindowAndRange) {
    PostMessageA(window_, WM_SIZE, 1, 0);
    PostMessageA(window_, WM_CLOSE, 2, 0);
    MSG message;
    // wParam marks the order of posting: the range picks out message 2 and has to leave message 1
    // in place for the unfiltered read at the end.
    ASSERT_TRUE(PeekMessageA(&message, window_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(message.wParam, 2u);
    WindowRecord other;
    EXPECT_FALSE(PeekMessageA(&message, &other, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
}

TEST_F(SdlMessageQueueTest, DispatchCallsTheClassProcedure) {
    const MSG message{window_, WM_SIZE, 4, 0x10002};
    DispatchMessageA(&message);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].message, WM_SIZE);
    EXPECT_EQ(received()[0].wParam, 4u);
    EXPECT_EQ(received()[0].lParam, 0x10002);
    // Without a window there is no procedure to call: the result is 0 and the record stays at the
    // one message from above.
    const MSG threadMessage{nullptr, WM_QUIT, 0, 0};
    EXPECT_EQ(DispatchMessageA(&threadMessage), 0);
    EXPECT_EQ(received().size(), 1u);
}

} // namespace
