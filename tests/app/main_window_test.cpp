// Creating and placing the main window: half the screen each way, centred, with
// the frame added around the wanted client area.
#include "app/app_reset.h"
#include "app/main_window.h"
#include "platform/fake/call_log.h"
#include "platform/fake/fake_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// Hands each message to the default procedure, WM_SIZE included, and stores nothing. The
// clientWidth and clientHeight checked below must therefore be set by createMainWindow itself.
LRESULT ignoreMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

WNDCLASSEXA testClass() {
    WNDCLASSEXA windowClass;
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.lpfnWndProc = ignoreMessages;
    windowClass.lpszClassName = "D3D9WindowClass";
    return windowClass;
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::resetWindows();
        fake::clearScripts();
        resetAppGlobals();
        windowClass_ = testClass();
        ASSERT_NE(RegisterClassExA(&windowClass_), 0);
        // Cleared after the registration, so that the recorded calls start with those of
        // createMainWindow, as the test of the exact list needs.
        fake::clearCalls();
    }
    WNDCLASSEXA windowClass_;
};

struct PlacementCase {
    int screenWidth, screenHeight;
    int clientLeft, clientTop, clientWidth, clientHeight;
};

class MainWindowPlacement : public MainWindowTest,
                            public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(MainWindowPlacement, ClientAreaIsHalfTheScreenCentred) {
    const PlacementCase& c = GetParam();
    fake::windowState().screenWidth = c.screenWidth;
    fake::windowState().screenHeight = c.screenHeight;
    const fake::WindowState& frame = fake::windowState();

    HWND window = createMainWindow(windowClass_);

    ASSERT_NE(window, nullptr);
    EXPECT_EQ(clientWidth, c.clientWidth);
    EXPECT_EQ(clientHeight, c.clientHeight);
    const RECT outer = fake::windowRect(window);
    // The outer corner lies above and to the left of the client area by the frame, so adding the
    // frame gives the client corner back: 476 + 4 = 480 and 244 + 26 = 270 on the 1920x1080
    // screen.
    EXPECT_EQ(outer.left + frame.frameLeft, c.clientLeft);
    EXPECT_EQ(outer.top + frame.frameTop, c.clientTop);
    EXPECT_EQ(fake::clientWidthOf(window), c.clientWidth);
    EXPECT_EQ(fake::clientHeightOf(window), c.clientHeight);
    EXPECT_FALSE(fake::isVisible(window)) << "the window is shown only after start-up";
    EXPECT_EQ(clientAspectRatio(),
              static_cast<float>(c.clientWidth) / static_cast<float>(c.clientHeight))
        << "a division in floats, not in integers";
}

// The size is half the screen and the corner half of what is left: 1281 gives 640 and (1281 - 640)
// / 2 = 320, 1023 gives 511 and (1023 - 511) / 2 = 256. A quarter of 1023 would give 255.
INSTANTIATE_TEST_SUITE_P(Screens, MainWindowPlacement,
                         ::testing::Values(PlacementCase{1920, 1080, 480, 270, 960, 540},
                                           PlacementCase{1366, 768, 341, 192, 683, 384},
                                           // Odd sizes: every division truncates.
                                           PlacementCase{1281, 1023, 320, 256, 640, 511}));

// AdjustWindowRectEx widens the edges 480, 270, 1440, 810 to 476, 244, 1444, 814. MoveWindow takes
// a width and a height instead of edges: 1444 - 476 = 968 and 814 - 244 = 570. WM_SIZE packs the
// client size as 0x21C = 540 in the high word and 0x3C0 = 960 in the low one.
TEST_F(MainWindowTest, CreatesAnInvisibleCaptionedWindowThenPlacesIt) {
    createMainWindow(windowClass_);
    EXPECT_THAT(fake::calls(),
                ElementsAre("CreateWindowExA(0x300, \"D3D9WindowClass\", \"Vantorel\", 0x6CA0000, "
                            "0, 0, 0, 0)",
                            "GetSystemMetrics(SM_CXSCREEN)", "GetSystemMetrics(SM_CYSCREEN)",
                            "SetRect(480, 270, 1440, 810)",
                            "AdjustWindowRectEx(480, 270, 1440, 810, 0x6CA0000, 0, 0x300)",
                            "MoveWindow(476, 244, 968, 570, 1)",
                            "-> windowProc(WM_SIZE, 0, 0x21C03C0)",
                            "DefWindowProcA(WM_SIZE, 0, 0x21C03C0)", "GetClientRect()"));
}

// The sizes stay at the 0 left by resetAppGlobals, and findCall gives -1 when no recorded call
// matches.
TEST_F(MainWindowTest, FailedCreationReturnsNullAndPlacesNothing) {
    fake::scriptResult("CreateWindowExA", E_FAIL);
    EXPECT_EQ(createMainWindow(windowClass_), nullptr);
    EXPECT_EQ(fake::findCall("MoveWindow"), -1);
    EXPECT_EQ(clientWidth, 0);
    EXPECT_EQ(clientHeight, 0);
}

} // namespace
