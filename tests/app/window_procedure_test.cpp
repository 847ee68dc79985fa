// The window procedure: activation, client size, destruction and everything
// else handed to DefWindowProcA.
#include "app/app_reset.h"
#include "app/full_screen.h"
#include "app/main_window.h"
#include "app/window_procedure.h"
#include "platform/fake/call_log.h"
#include "platform/fake/fake_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives each test a shown window whose class uses the program's own windowProc; the tests then
// call that procedure directly, without a message loop, and read the results from the app globals
// and the recorded calls.
class WindowProcedureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::resetWindows();
        fake::clearScripts();
        WNDCLASSEXA windowClass;
        windowClass.cbSize = sizeof(WNDCLASSEXA);
        windowClass.lpfnWndProc = windowProc;
        windowClass.lpszClassName = "D3D9WindowClass";
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        window_ = CreateWindowExA(0, "D3D9WindowClass", "Vantorel", WS_CAPTION, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOWNORMAL);
        // Must follow ShowWindow: showing the window sends WM_ACTIVATE to windowProc, which sets
        // windowActive. Reset afterwards, the globals start each test inactive and with a client
        // size of 0.
        resetAppGlobals();
        fake::clearCalls();
    }
    HWND window_ = nullptr;
};

struct ActivationCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    bool activeBefore;
    bool fullScreen;
    WPARAM wParam;
    bool activeAfter;
    bool minimized;
};

class Activation : public WindowProcedureTest,
                   public ::testing::WithParamInterface<ActivationCase> {};

// The procedure compares all of wParam, not just its low word: 0x10001 is not WA_ACTIVE (1) and
// 0x10000 is not WA_INACTIVE (0), so both leave windowActive as it was. Minimizing needs
// WA_INACTIVE together with full screen.
TEST_P(Activation, FollowsTheWholeWParam) {
    const ActivationCase& c = GetParam();
    windowActive = c.activeBefore;
    fullScreen = c.fullScreen;
    EXPECT_EQ(windowProc(window_, WM_ACTIVATE, c.wParam, 0), 0);
    EXPECT_EQ(windowActive, c.activeAfter);
    EXPECT_EQ(fake::isMinimized(window_), c.minimized);
    // The default gets the message exactly once in each case, also when windowActive does not
    // change.
    EXPECT_EQ(fake::callsContaining("DefWindowProcA(WM_ACTIVATE").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    WParams, Activation,
    ::testing::Values(
        ActivationCase{"Inactive", true, false, WA_INACTIVE, false, false},
        ActivationCase{"InactiveInFullScreenMinimizes", true, true, WA_INACTIVE, false, true},
        ActivationCase{"Active", false, false, WA_ACTIVE, true, false},
        ActivationCase{"ClickActive", false, false, WA_CLICKACTIVE, true, false},
        ActivationCase{"ActiveWhileFullScreenDoesNotMinimize", false, true, WA_ACTIVE, true, false},
        // A minimized state in the high word: nothing changes either way.
        ActivationCase{"MinimizedActiveKeepsInactive", false, false, 0x10001, false, false},
        ActivationCase{"MinimizedInactiveKeepsActive", true, true, 0x10000, true, false},
        ActivationCase{"UnknownLowWordKeepsActive", true, false, 3, true, false}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return info.param.name; });

TEST_F(WindowProcedureTest, SizeTakesBothWordsAsUnsignedAndGoesOnToTheDefault) {
    windowProc(window_, WM_SIZE, 0, static_cast<LPARAM>((540u << 16) | 960u));
    EXPECT_EQ(clientWidth, 960);
    EXPECT_EQ(clientHeight, 540);
    // The low word 0x8000 is 32768 and the high word 0xFFFF is 65535; read as signed 16-bit values
    // they would be -32768 and -1.
    windowProc(window_, WM_SIZE, 0, static_cast<LPARAM>(0xFFFF8000u));
    EXPECT_EQ(clientWidth, 0x8000);
    EXPECT_EQ(clientHeight, 0xFFFF);
    EXPECT_EQ(fake::callsContaining("DefWindowProcA(WM_SIZE").size(), 2u);
}

TEST_F(WindowProcedureTest, DestroyPostsQuitWithoutTheDefault) {
    EXPECT_EQ(windowProc(window_, WM_DESTROY, 0, 0), 0);
    // Matching the whole list also shows that DefWindowProcA was not called.
    EXPECT_THAT(fake::calls(), ElementsAre("PostQuitMessage(0)"));
}

// The default handling of WM_CLOSE destroys the window, which calls windowProc again with
// WM_DESTROY before the first call returns; that inner call posts the quit.
TEST_F(WindowProcedureTest, CloseDestroysTheWindowThroughTheDefault) {
    windowProc(window_, WM_CLOSE, 0, 0);
    EXPECT_THAT(fake::calls(),
                ElementsAre("DefWindowProcA(WM_CLOSE, 0, 0)", "DestroyWindow()",
                            "-> windowProc(WM_DESTROY, 0, 0)", "PostQuitMessage(0)"));
    EXPECT_TRUE(fake::isDestroyed(window_));
    // WM_QUIT belongs to the thread and not to a window, so the null window filter still finds it
    // after the window is gone. Its wParam is the exit code given to PostQuitMessage.
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowProcedureTest, OtherMessagesOnlyReachTheDefault) {
    windowProc(window_, 0x0100, 7, 9); // a key message
    EXPECT_THAT(fake::calls(), ElementsAre("DefWindowProcA(0x100, 7, 0x9)"));
    // Both still hold what resetAppGlobals set, so the key message changed neither.
    EXPECT_FALSE(windowActive);
    EXPECT_EQ(clientWidth, 0);
}

} // namespace
