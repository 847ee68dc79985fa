// Alt+Enter's full screen: the window side, the device reset for the new size
// and the camera's aspect, and back to exactly the saved window.
#include "tests/render/render_fixture.h"

namespace {

using rendertest::expectInOrder;

// Runs the start-up before each test, so that the toggles act on an existing main window, device
// and camera. The expected numbers rest on a 1920x1080 screen, half of which gives the 960x540
// client area.
class FullScreenTest : public rendertest::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        startUp();
    }
};

TEST_F(FullScreenTest, FullScreenAndBack) {
    // The rectangle and both styles are read before the first toggle, because full screen
    // overwrites them; the second half compares the restored window with these copies.
    const RECT windowed = fake::windowRect(mainWindow);
    const LONG style = GetWindowLongA(mainWindow, GWL_STYLE);
    const LONG exStyle = GetWindowLongA(mainWindow, GWL_EXSTYLE);
    ASSERT_EQ(clientWidth, 960);
    ASSERT_EQ(clientHeight, 540);
    fake::clearCalls();

    toggleFullScreen();
    EXPECT_TRUE(fullScreen);
    // The old styles and the rectangle must be read before the first SetWindowLongA, or the way
    // back would be lost. OnLostDevice comes before Reset because Direct3D 9 refuses a reset while
    // default-pool resources are still held, and OnResetDevice can only follow it.
    expectInOrder({"GetWindowLongA(GWL_EXSTYLE)", "GetWindowLongA(GWL_STYLE)", "GetWindowRect()",
                   "SetWindowLongA(GWL_EXSTYLE, 0x0)", "SetWindowLongA(GWL_STYLE, 0x80000000)",
                   "SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, 0x63)", "GetSystemMetrics(SM_CXSCREEN)",
                   "GetSystemMetrics(SM_CYSCREEN)",
                   "SetWindowPos(HWND_TOPMOST, 0, 0, 1920, 1080, 0x40)",
                   "parallax_normal_mapping.OnLostDevice()", "device.Reset(1920x1080 ",
                   "font.OnResetDevice()"});
    EXPECT_GE(fake::findCall("windowed=0"), 0);
    EXPECT_TRUE(fake::isTopmost(mainWindow));
    EXPECT_EQ(fake::windowRect(mainWindow).right - fake::windowRect(mainWindow).left, 1920);
    EXPECT_EQ(fake::lastPresentParameters().BackBufferWidth, 1920u);
    EXPECT_EQ(fake::lastPresentParameters().BackBufferHeight, 1080u);
    EXPECT_EQ(fake::lastPresentParameters().Windowed, FALSE);
    EXPECT_EQ(fake::lastPresentParameters().PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 1920.0f / 1080.0f);
    EXPECT_FLOAT_EQ(camera.getFarDistance(), 100.0f);
    fake::clearCalls();

    toggleFullScreen();
    EXPECT_FALSE(fullScreen);
    const int outerWidth = windowed.right - windowed.left,
              outerHeight = windowed.bottom - windowed.top;
    // The window gets its outer rectangle back, frame included, but the back buffer must match the
    // client area, so the reset comes after the resize and asks for 960x540.
    expectInOrder({"SetWindowLongA(GWL_EXSTYLE, ", "SetWindowLongA(GWL_STYLE, ",
                   "SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, 0x63)",
                   "SetWindowPos(HWND_NOTOPMOST, " + std::to_string(windowed.left) + ", " +
                       std::to_string(windowed.top) + ", " + std::to_string(outerWidth) + ", " +
                       std::to_string(outerHeight) + ", 0x40)",
                   "device.Reset(960x540 "});
    EXPECT_EQ(GetWindowLongA(mainWindow, GWL_STYLE), style);
    EXPECT_EQ(GetWindowLongA(mainWindow, GWL_EXSTYLE), exStyle);
    const RECT back = fake::windowRect(mainWindow);
    EXPECT_EQ(back.left, windowed.left);
    EXPECT_EQ(back.top, windowed.top);
    EXPECT_EQ(back.right, windowed.right);
    EXPECT_EQ(back.bottom, windowed.bottom);
    EXPECT_FALSE(fake::isTopmost(mainWindow));
    EXPECT_EQ(clientWidth, 960); // the WM_SIZE of the resize replaced the outer size
    EXPECT_EQ(clientHeight, 540);
    EXPECT_EQ(fake::lastPresentParameters().BackBufferWidth, 960u);
    EXPECT_EQ(fake::lastPresentParameters().BackBufferHeight, 540u);
    EXPECT_EQ(fake::lastPresentParameters().Windowed, TRUE);
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 960.0f / 540.0f);
}

TEST_F(FullScreenTest, AFailedResetDuringTheToggleIsLeftToTheMainLoop) {
    // The count of 1 makes just the first reset fail, so the resetDevice() call below can succeed.
    fake::scriptResult("device.Reset", D3DERR_DEVICELOST, 1);
    toggleFullScreen();
    // The failure does not undo the toggle: the flag and the camera already stand for full screen,
    // and the later reset still asks for a width of 1920.
    EXPECT_TRUE(fullScreen);
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 1920.0f / 1080.0f);
    EXPECT_TRUE(resetDevice()); // the retry succeeds
    EXPECT_EQ(fake::lastPresentParameters().BackBufferWidth, 1920u);
    toggleFullScreen();
}

} // namespace
