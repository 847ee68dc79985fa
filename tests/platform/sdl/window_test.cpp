// The SDL window layer on a real X display: creation and placement, styles and
// the full-screen sequence, registration rules, the screen's density.
#include "app/main_window.h"
#include "window_test_support.h"
#include "x_window_probe.h"

#include <string>

namespace {

using namespace window_test;

// Compares what the window calls return with what SDL and the X server report about the same
// window. A test that needs a window makes it with createPlacedWindow(), which leaves it in
// window_ so that TearDown can destroy it, drain the queue and then unregister the class, which is
// refused while a window of it lives. clientWidth and clientHeight are shared with the tested code
// and hold the client size after creation. Size changes made through the layer reach received() at
// once, while activation has to be pumped for, since focus comes from the server.
class SdlWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        received().clear();
        windowClass_ = recordingClass("D3D9WindowClass");
        ASSERT_NE(RegisterClassExA(&windowClass_), 0) << SDL_GetError();
    }
    void TearDown() override {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
        MSG message;
        // Destroying the window can leave a WM_QUIT behind, and the queue is shared with the tests
        // that follow.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        EXPECT_TRUE(UnregisterClassA("D3D9WindowClass", nullptr));
    }
    HWND createPlacedWindow() {
        // Stored even when creation fails; null then tells TearDown that there is nothing to
        // destroy.
        window_ = createMainWindow(windowClass_);
        return window_;
    }
    WNDCLASSEXA windowClass_;
    HWND window_ = nullptr;
};

TEST_F(SdlWindowTest, MainWindowClientAreaIsHalfTheScreenCentred) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(screenWidth, 0);
    ASSERT_NE(createPlacedWindow(), nullptr);

    EXPECT_EQ(clientWidth, screenWidth / 2);
    EXPECT_EQ(clientHeight, screenHeight / 2);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_->sdlWindow, &x, &y);
    // Each half rounds down on its own: a width of 1366 gives a client width of 683 and x = (1366
    // - 683) / 2 = 341.
    EXPECT_EQ(x, (screenWidth - screenWidth / 2) / 2);
    EXPECT_EQ(y, (screenHeight - screenHeight / 2) / 2);
    if (screenWidth == 1920 && screenHeight == 1080) {
        EXPECT_EQ(clientWidth, 960);
        EXPECT_EQ(clientHeight, 540);
        EXPECT_EQ(x, 480);
        EXPECT_EQ(y, 270);
    }
    // MoveWindow told the procedure the new size before it returned.
    ASSERT_FALSE(received().empty());
    EXPECT_EQ(received().back().message, WM_SIZE);
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(received().back().lParam)), clientWidth);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(received().back().lParam)), clientHeight);
    EXPECT_EQ(SDL_GetWindowFlags(window_->sdlWindow) & SDL_WINDOW_SHOWN, 0u) << "created hidden";
}

TEST_F(SdlWindowTest, ShownWindowHasItsTitleClassFixedSizeAndPlaceOnTheServer) {
    ASSERT_NE(createPlacedWindow(), nullptr);
    ShowWindow(window_, SW_SHOWDEFAULT);
    // The probe asks the server, so the window must be shown and active there first.
    pumpUntil([](const MSG& m) { return m.message == WM_ACTIVATE && m.wParam == WA_ACTIVE; });

    const XWindowFacts facts = probeXWindow(window_->sdlWindow);
    ASSERT_TRUE(facts.found);
    EXPECT_EQ(facts.width, clientWidth);
    EXPECT_EQ(facts.height, clientHeight);
    // A window manager may move the window to make room for its frame, so the exact place is
    // checked only without one.
    if (!windowManagerRunning(window_->sdlWindow)) {
        EXPECT_EQ(facts.rootX, (GetSystemMetrics(SM_CXSCREEN) - clientWidth) / 2);
        EXPECT_EQ(facts.rootY, (GetSystemMetrics(SM_CYSCREEN) - clientHeight) / 2);
    }
    EXPECT_EQ(facts.name, "Vantorel");
    EXPECT_EQ(facts.windowClass, "vantorel") << "the desktop identity, not the registered class";
    EXPECT_TRUE(facts.sizeFixed) << "no sizing border, no maximize control";
}

TEST_F(SdlWindowTest, FullScreenSequenceReturnsToTheSavedRectangle) {
    ASSERT_NE(createPlacedWindow(), nullptr);
    ShowWindow(window_, SW_SHOWDEFAULT);
    pumpUntil([](const MSG& m) { return m.message == WM_ACTIVATE; });
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

    const LONG savedExStyle = GetWindowLongA(window_, GWL_EXSTYLE);
    const LONG savedStyle = GetWindowLongA(window_, GWL_STYLE);
    RECT saved;
    ASSERT_TRUE(GetWindowRect(window_, &saved));
    EXPECT_EQ(savedStyle, static_cast<LONG>(captionedStyle));

    SetWindowLongA(window_, GWL_EXSTYLE, WS_EX_LEFT);
    SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    const UINT styleFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_SHOWWINDOW;
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; this call only applies the new
    // styles and the z-order and shows the window.
    ASSERT_TRUE(SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, styleFlags));
    // Cleared so that the WM_SIZE found below can only come from the call that resizes.
    received().clear();
    ASSERT_TRUE(
        SetWindowPos(window_, HWND_TOPMOST, 0, 0, screenWidth, screenHeight, SWP_SHOWWINDOW));
    ASSERT_FALSE(received().empty()) << "WM_SIZE arrives before SetWindowPos returns";
    EXPECT_EQ(received().back().message, WM_SIZE);
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(received().back().lParam)), screenWidth);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(received().back().lParam)), screenHeight);
    EXPECT_TRUE(SDL_GetWindowFlags(window_->sdlWindow) & SDL_WINDOW_ALWAYS_ON_TOP);
    EXPECT_TRUE(SDL_GetWindowFlags(window_->sdlWindow) & SDL_WINDOW_BORDERLESS);
    RECT full;
    GetWindowRect(window_, &full);
    EXPECT_EQ(full.right - full.left, screenWidth);
    EXPECT_EQ(full.bottom - full.top, screenHeight);
    if (!windowManagerRunning(window_->sdlWindow)) {
        EXPECT_EQ(full.left, 0);
        EXPECT_EQ(full.top, 0);
    }

    // The device's Reset puts the window in SDL's full screen; the first
    // style change of the way back takes it out, so the frame and the
    // z-order that follow are not ignored.
    ASSERT_EQ(SDL_SetWindowFullscreen(window_->sdlWindow, SDL_WINDOW_FULLSCREEN), 0)
        << SDL_GetError();
    SetWindowLongA(window_, GWL_EXSTYLE, savedExStyle);
    EXPECT_FALSE(SDL_GetWindowFlags(window_->sdlWindow) & SDL_WINDOW_FULLSCREEN);
    SetWindowLongA(window_, GWL_STYLE, savedStyle);
    SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, styleFlags);
    SetWindowPos(window_, HWND_NOTOPMOST, saved.left, saved.top, saved.right - saved.left,
                 saved.bottom - saved.top, SWP_SHOWWINDOW);
    pumpFor(300); // late size events from the server must not undo the restore
    RECT back;
    GetWindowRect(window_, &back);
    EXPECT_EQ(back.left, saved.left);
    EXPECT_EQ(back.top, saved.top);
    EXPECT_EQ(back.right, saved.right);
    EXPECT_EQ(back.bottom, saved.bottom);
    RECT client;
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    GetClientRect(window_, &client);
    EXPECT_EQ(client.right, screenWidth / 2);
    EXPECT_EQ(client.bottom, screenHeight / 2);
    EXPECT_FALSE(SDL_GetWindowFlags(window_->sdlWindow) & SDL_WINDOW_ALWAYS_ON_TOP);
    EXPECT_FALSE(SDL_GetWindowFlags(window_->sdlWindow) & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(SDL_GetWindowFlags(window_->sdlWindow) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(GetWindowLongA(window_, GWL_EXSTYLE), static_cast<LONG>(WS_EX_OVERLAPPEDWINDOW));
}

TEST_F(SdlWindowTest, RegistrationAndCreationRules) {
    WNDCLASSEXA duplicate = recordingClass("D3D9WindowClass");
    EXPECT_EQ(RegisterClassExA(&duplicate), 0) << "a name is registered once";
    // Each of the next two classes breaks one rule only, here cbSize and then the procedure, so a
    // refusal points to that rule.
    WNDCLASSEXA wrongSize = recordingClass("OtherClass");
    wrongSize.cbSize = 0;
    EXPECT_EQ(RegisterClassExA(&wrongSize), 0);
    WNDCLASSEXA noProcedure = recordingClass("OtherClass");
    noProcedure.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassExA(&noProcedure), 0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", captionedStyle, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);

    ASSERT_NE(createPlacedWindow(), nullptr);
    // A refused call must leave the class registered, or TearDown's own UnregisterClassA would
    // fail.
    EXPECT_FALSE(UnregisterClassA("D3D9WindowClass", nullptr)) << "its window is alive";
    EXPECT_FALSE(UnregisterClassA("NoSuchClass", nullptr));
}

TEST_F(SdlWindowTest, CallsOnAWindowThatIsGoneFail) {
    ASSERT_NE(createPlacedWindow(), nullptr);
    ASSERT_TRUE(DestroyWindow(window_));
    HWND gone = window_;
    // Cleared so that TearDown does not destroy the window a second time; gone keeps the old
    // handle for the calls below.
    window_ = nullptr;
    RECT rect;
    EXPECT_FALSE(DestroyWindow(gone));
    EXPECT_FALSE(GetClientRect(gone, &rect));
    EXPECT_FALSE(GetWindowRect(gone, &rect));
    EXPECT_FALSE(MoveWindow(gone, 0, 0, 10, 10, TRUE));
    EXPECT_FALSE(SetWindowPos(gone, HWND_TOPMOST, 0, 0, 10, 10, 0));
    // False is also the answer for a window that was hidden, so this line alone does not tell
    // failure from success.
    EXPECT_FALSE(ShowWindow(gone, SW_SHOWDEFAULT));
    EXPECT_FALSE(PostMessageA(gone, WM_CLOSE, 0, 0));
    EXPECT_EQ(GetWindowLongA(gone, GWL_STYLE), 0);
    EXPECT_EQ(SetWindowLongA(gone, GWL_STYLE, 0), 0);
    EXPECT_EQ(GetDC(gone), nullptr);
    // A pointer that was never a window is refused the same way.
    WindowRecord stranger;
    EXPECT_FALSE(GetClientRect(&stranger, &rect));
}

TEST_F(SdlWindowTest, ScreenDensityComesFromTheDisplay) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    EXPECT_GT(pixelsPerInch, 0);
    float verticalDpi = 0.0f;
    // SDL may know no density, by failing or by giving 0; 96, the usual Windows default, is then
    // expected.
    if (SDL_GetDisplayDPI(0, nullptr, nullptr, &verticalDpi) == 0 && verticalDpi > 0.0f) {
        // The result is a whole number, so half a unit allows rounding but not cutting off: for
        // 95.8, 96 passes and 95 fails.
        EXPECT_NEAR(pixelsPerInch, verticalDpi, 0.5f);
    } else {
        EXPECT_EQ(pixelsPerInch, 96);
    }
    EXPECT_EQ(GetDeviceCaps(dc, 88), 0) << "only the vertical density is offered";
    int notADc = 0;
    EXPECT_EQ(GetDeviceCaps(&notADc, LOGPIXELSY), 0);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST_F(SdlWindowTest, ForegroundWindowIsOursOnlyWhileFocused) {
    ASSERT_NE(createPlacedWindow(), nullptr);
    // A window that is created but not yet shown has no focus, so there is no foreground window of
    // ours.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    // ShowWindow returns whether the window was visible before, not whether it succeeded, hence
    // false for this first call and true for the second.
    EXPECT_FALSE(ShowWindow(window_, SW_SHOWDEFAULT)) << "it was hidden";
    // The focus arrives from the server some time after ShowWindow returns, so GetForegroundWindow
    // is asked only once WM_ACTIVATE has come.
    const MSG activated =
        pumpUntil([](const MSG& m) { return m.message == WM_ACTIVATE && m.wParam == WA_ACTIVE; });
    ASSERT_EQ(activated.message, WM_ACTIVATE);
    EXPECT_EQ(GetForegroundWindow(), window_);
    EXPECT_TRUE(ShowWindow(window_, SW_SHOWDEFAULT)) << "it was visible";
}

} // namespace
