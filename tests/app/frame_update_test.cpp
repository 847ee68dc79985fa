// One frame's update on the fakes: input is read before the key bindings act,
// their requests are carried out at once in row order, the frame is counted,
// and the effects receive the camera as this frame's update left it.
#include "app/frame_rate.h"
#include "app/frame_update.h"
#include "app/full_screen.h"
#include "app/main_window.h"
#include "input/keyboard.h"
#include "platform/fake/fake_dinput.h"
#include "tests/render/render_fixture.h"

namespace {

class FrameUpdateTest : public rendertest::RenderTest {
  protected:
    void SetUp() override {
        fake_input::reset();
        rendertest::RenderTest::SetUp();
        // The keyboard outlives each test: one read with every key up makes
        // the Escape below a fresh press.
        Keyboard::instance().poll();
        startUp();
    }
    void TearDown() override {
        fake_input::reset();
        rendertest::RenderTest::TearDown();
    }
    // The values of the last call that set the named parameter on the effect.
    static std::vector<float> lastValues(const std::string& effect, const std::string& parameter) {
        std::vector<float> values;
        for (const fake::EffectParameterCall& call : fake::effectParameterCalls()) {
            if (call.effect == effect && call.parameter == parameter) {
                values = call.values;
            }
        }
        return values;
    }
    static std::vector<float> floats(const Vector3& v) { return {v.x, v.y, v.z}; }
};

TEST_F(FrameUpdateTest, ReadsInputActsOnKeysCountsAndSendsTheUpdatedCamera) {
    fake_input::script().keyboard.keys[DIK_ESCAPE] = 0x80;
    fake_input::script().mouse.mouse.lX = 40; // turns the Orbit camera
    const Vector3 eyeBefore = camera.getPosition();

    updateFrame(0.25f);

    const int keyboardRead = fake::findCall("keyboard.GetDeviceState(");
    const int mouseRead = fake::findCall("mouse.GetDeviceState(");
    const int exitKey = fake::findCall("PostMessageA(WM_CLOSE, 0, 0)");
    ASSERT_GE(keyboardRead, 0);
    EXPECT_GT(mouseRead, keyboardRead);
    EXPECT_GT(exitKey, mouseRead) << "the bindings act on this frame's reads";

    EXPECT_EQ(fpsFrameCount, 1);
    EXPECT_EQ(fpsAccumulatedSeconds, 0.25f);

    const Vector3 eyeAfter = camera.getPosition();
    ASSERT_NE(floats(eyeAfter), floats(eyeBefore)) << "the mouse turned the camera";
    EXPECT_EQ(lastValues("parallax_normal_mapping", "cameraPos"), floats(eyeAfter));
    EXPECT_EQ(lastValues("blinn_phong", "cameraPos"), floats(eyeAfter));

    // The floor's parameters go first, then the ship's.
    const std::vector<fake::EffectParameterCall>& calls = fake::effectParameterCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().effect, "parallax_normal_mapping");
    EXPECT_EQ(calls.back().effect, "blinn_phong");
}

TEST_F(FrameUpdateTest, EscapeAndAltEnterAreCarriedOutRightAfterTheReadsCloseFirst) {
    fake_input::script().keyboard.keys[DIK_ESCAPE] = 0x80;
    fake_input::script().keyboard.keys[DIK_LMENU] = 0x80;
    fake_input::script().keyboard.keys[DIK_RETURN] = 0x80;

    updateFrame(0.25f);

    const int mouseRead = fake::findCall("mouse.GetDeviceState(");
    const int close = fake::findCall("PostMessageA(WM_CLOSE, 0, 0)");
    const int fullScreenStyle = fake::findCall("SetWindowLongA(GWL_STYLE, 0x80000000)");
    const int reset = fake::findCall("device.Reset(1920x1080 ");
    ASSERT_GE(mouseRead, 0);
    EXPECT_GT(close, mouseRead);
    EXPECT_GT(fullScreenStyle, close);
    EXPECT_GT(reset, fullScreenStyle);
    EXPECT_TRUE(fullScreen);
    ASSERT_EQ(fake::windowState().queue.size(), 1u);
    EXPECT_EQ(fake::windowState().queue.front().hwnd, mainWindow);
    EXPECT_EQ(fake::windowState().queue.front().message, static_cast<UINT>(WM_CLOSE));
    // The camera update after the toggle sees the full-screen aspect.
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 1920.0f / 1080.0f);
    toggleFullScreen();
}

} // namespace
