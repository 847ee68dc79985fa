// A window the window system resizes: the back buffer and the camera follow
// the client area through the device reset, only while windowed and only when
// the size differs.
#include "app/window_resize.h"

#include "app/full_screen.h"
#include "app/window_procedure.h"
#include "tests/render/render_fixture.h"

#include <string>

namespace {

LPARAM sizeParameter(int width, int height) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(height) << 16) |
                               static_cast<std::uint32_t>(width));
}

class WindowResizeTest : public rendertest::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        startUp();
        // What a real device writes back at its creation: the window's size.
        presentParams.BackBufferWidth = static_cast<UINT>(clientWidth);
        presentParams.BackBufferHeight = static_cast<UINT>(clientHeight);
        fake::clearCalls();
    }
};

TEST_F(WindowResizeTest, TheBackBufferAndTheCameraFollowTheClientAreaOnce) {
    windowProc(mainWindow, WM_SIZE, 0, sizeParameter(800, 572));
    followWindowResize();
    EXPECT_GE(fake::findCall("device.Reset(800x572 "), 0);
    EXPECT_EQ(fake::lastPresentParameters().BackBufferWidth, 800u);
    EXPECT_EQ(fake::lastPresentParameters().BackBufferHeight, 572u);
    EXPECT_EQ(fake::lastPresentParameters().Windowed, TRUE);
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 800.0f / 572.0f);
    fake::clearCalls();
    followWindowResize();
    EXPECT_LT(fake::findCall("device.Reset("), 0) << "the same size again is no reset";
}

TEST_F(WindowResizeTest, NothingFollowsInFullScreenOrForAnEmptyClientArea) {
    struct Case {
        const char* name;
        bool fullScreen;
        int width, height;
    };
    // clang-format off
    const Case cases[] = {
        {"full screen", true, 800, 600},
        {"empty (minimised)", false, 0, 0},
        {"the same size", false, 960, 540},
    };
    // clang-format on
    for (const Case& c : cases) {
        fullScreen = c.fullScreen;
        windowProc(mainWindow, WM_SIZE, 0, sizeParameter(c.width, c.height));
        followWindowResize();
        EXPECT_LT(fake::findCall("device.Reset("), 0) << c.name;
        EXPECT_FLOAT_EQ(camera.getAspectRatio(), 960.0f / 540.0f) << c.name;
        fullScreen = false;
        windowProc(mainWindow, WM_SIZE, 0, sizeParameter(960, 540));
    }
}

TEST_F(WindowResizeTest, AFailedResetIsLeftToTheMainLoop) {
    fake::scriptResult("device.Reset", D3DERR_DEVICELOST, 1);
    windowProc(mainWindow, WM_SIZE, 0, sizeParameter(640, 360));
    followWindowResize();
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 640.0f / 360.0f);
    EXPECT_TRUE(resetDevice()); // the retry succeeds, at the new size
    EXPECT_EQ(fake::lastPresentParameters().BackBufferWidth, 640u);
}

} // namespace
