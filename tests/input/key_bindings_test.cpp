// The key bindings on the recording fakes: row order, the behaviour keys, the
// levelling keys, the display switches, the speed and weight limits in float
// arithmetic, and the requests of Escape and Alt+Enter.
#include "camera/camera.h"
#include "camera/camera_reset.h"
#include "input/controller.h"
#include "input/input_reset.h"
#include "input/key_bindings.h"
#include "input/mouse.h"
#include "platform/math/math.h"
#include "render/render_reset.h"
#include "render/scene_settings.h"
#include "tests/input/fake_platform.h"
#include "tests/input/input_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Scripts keys on the fake keyboard, polls them into the snapshots and runs processKeyBindings on
// its own, without the camera update, so what changes comes from the bindings or from the test's
// own calls. The results are read from the global camera, sceneSettings and the Mouse instance,
// and from the returned KeyRequests. Those globals outlive a test, so SetUp resets them and
// empties both snapshots. Most steps go through press, which releases the keys again so that the
// next press of the same key is a new one.
class KeyBindingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetFakePlatform();
        resetCameraGlobals();
        resetInputGlobals();
        resetRenderGlobals();
        pollInput({}); // both snapshots: nothing held
        pollInput({});
        // Drops the calls logged during set-up, so a later look at the log finds only what the
        // test itself caused.
        fake::clearCalls();
    }

    // Presses and releases the keys: one frame down, one frame up. Returns the
    // requests of the frame the keys went down in.
    static KeyRequests press(std::initializer_list<BYTE> keys) {
        pollInput(keys);
        const KeyRequests requests = processKeyBindings();
        // The released frame matters to the loops below: without it a key pressed again would
        // count as held, and 70 presses would make one step.
        pollInput({});
        const KeyRequests released = processKeyBindings();
        EXPECT_FALSE(released.close || released.toggleFullScreen) << "a released key asks nothing";
        return requests;
    }

    // Camera state that levelling or turning changes.
    static std::vector<float> cameraPose() {
        // Copies 13 numbers: eye, target, x axis, z axis and pitch. The y axis is left out because
        // the other two axes fix it. Tests compare these lists with ==, so even a recomputed value
        // that differs in its last bit shows up.
        const Vector3& eye = camera.getPosition();
        const Vector3& target = camera.getTarget();
        const Vector3& x = camera.getXAxis();
        const Vector3& z = camera.getZAxis();
        return {eye.x,
                eye.y,
                eye.z,
                target.x,
                target.y,
                target.z,
                x.x,
                x.y,
                x.z,
                z.x,
                z.y,
                z.z,
                camera.getAccumulatedPitch()};
    }
};

TEST_F(KeyBindingsTest, EscapeAsksToCloseAndLaterRowsStillAct) {
    // H's binding comes after Escape's, so the help switch shows that a close request does not end
    // the pass over the bindings.
    const KeyRequests requests = press({DIK_ESCAPE, DIK_H});
    EXPECT_TRUE(requests.close);
    EXPECT_FALSE(requests.toggleFullScreen);
    EXPECT_TRUE(sceneSettings.showHelp);
    EXPECT_EQ(fake::callsContaining("PostMessageA"), std::vector<std::string>{})
        << "the shell posts the close";
}

TEST_F(KeyBindingsTest, BehaviourKeysActInRowOrder) {
    // 4 and 1 together from Flight: the binding of 1, evaluated before the one
    // of 4, enters First Person, which puts the eye at the First Person height
    // (0), and the binding of 4 then sets up Orbit from there.
    camera.setPosition(1.0f, 2.0f, 3.0f);
    // The order inside the braces has no effect, since scriptKeys only marks keys as down. The eye
    // goes from (1, 2, 3) to (1, 0, 3) by key 1, and key 4 puts the ship there.
    press({DIK_4, DIK_1});
    EXPECT_EQ(camera.getBehavior(), CameraBehavior::Orbit);
    EXPECT_TRUE(nearlyEqual(sceneSettings.modelPosition, Vector3{1.0f, 0.0f, 3.0f}, 1e-6f));

    // 1 and 4 in Orbit: leave for First Person, then back into Orbit at once.
    press({DIK_1, DIK_4});
    EXPECT_EQ(camera.getBehavior(), CameraBehavior::Orbit);
}

// Keys pressed in one frame act in the bindings' order, each binding seeing
// what the ones before it did. Every case here ends differently if its two
// bindings swap.
TEST_F(KeyBindingsTest, KeysOfOneFrameActInRowOrder) {
    // setUp and holds are plain function pointers, so the lambdas capture nothing and work on the
    // globals alone.
    struct Case {
        const char* name;
        void (*setUp)();
        std::initializer_list<BYTE> keys;
        bool (*holds)();
    };
    // The limits make the order visible. Rotation speed at 1: + is cut to 1, then - gives 0.99;
    // swapped, the result would be about 1. At 0.01: + gives 0.02, then - gives 0.01; swapped, -
    // would reach 0 and be reset to 0.01, and + would end at 0.02. The weight modifier works the
    // same way with steps of 0.1.
    const Case cases[] = {
        {"BACKSPACE levels Flight before 4 enters Orbit",
         [] { camera.rotate(0.0f, 0.0f, 40.0f); },
         {DIK_BACK, DIK_4},
         [] {
             return camera.getBehavior() == CameraBehavior::Orbit &&
                    std::fabs(camera.getXAxis().y) < 1e-5f &&
                    nearlyEqual(camera.getTargetYAxis(), worldYAxis, 1e-5f);
         }},
        {"SPACE outside Orbit does nothing, then 4 enters Orbit",
         [] {},
         {DIK_SPACE, DIK_4},
         [] {
             return camera.getBehavior() == CameraBehavior::Orbit && camera.isTargetYAxisOrbiting();
         }},
        {"SPACE switches the Orbit style before 3 leaves Orbit",
         [] {
             beginModelOrbit();
             camera.setTargetYAxisOrbiting(false);
         },
         {DIK_SPACE, DIK_3},
         [] {
             return camera.getBehavior() == CameraBehavior::Flight &&
                    camera.isTargetYAxisOrbiting();
         }},
        {"1 then 2: Spectator",
         [] {},
         {DIK_2, DIK_1},
         [] { return camera.getBehavior() == CameraBehavior::Spectator; }},
        {"2 then 3: Flight",
         [] { camera.setBehavior(CameraBehavior::FirstPerson); },
         {DIK_3, DIK_2},
         [] { return camera.getBehavior() == CameraBehavior::Flight; }},
        {"+ is cut at 1 before - steps down",
         [] { camera.setRotationSpeed(1.0f); },
         {DIK_MINUS, DIK_ADD},
         [] { return camera.getRotationSpeed() == 1.0f - 0.01f; }},
        {"+ steps up before - is reset at the lower end",
         [] { camera.setRotationSpeed(0.01f); },
         {DIK_SUBTRACT, DIK_EQUALS},
         [] { return camera.getRotationSpeed() == 0.01f; }},
        {"period is cut at 1 before comma steps down",
         [] { Mouse::instance().weightModifier = 1.0f; },
         {DIK_COMMA, DIK_PERIOD},
         [] { return Mouse::instance().weightModifier == 1.0f - 0.1f; }},
        {"period steps up before comma is cut at 0",
         [] { Mouse::instance().weightModifier = 0.0f; },
         {DIK_COMMA, DIK_PERIOD},
         [] { return Mouse::instance().weightModifier == 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new Camera, which starts in Flight, and the weight of 0.2 come before setUp, so a
        // case can change them. sceneSettings carries over from case to case.
        camera = Camera{};
        camera.setPosition(0.5f, 1.0f, 0.5f);
        Mouse::instance().weightModifier = 0.2f;
        c.setUp();
        press(c.keys);
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(KeyBindingsTest, EachBehaviourKeySwitchesAndFourInOrbitDoesNothing) {
    struct Case {
        BYTE key;
        CameraBehavior expected;
    };
    const Case cases[] = {{DIK_1, CameraBehavior::FirstPerson},
                          {DIK_2, CameraBehavior::Spectator},
                          {DIK_3, CameraBehavior::Flight},
                          {DIK_4, CameraBehavior::Orbit}};
    // The camera is not reset between cases: each key switches from the behaviour the one before
    // it left, and the loop ends in Orbit, which the checks below need.
    for (const Case& c : cases) {
        press({c.key});
        EXPECT_EQ(camera.getBehavior(), c.expected);
    }
    const Vector3 ship = sceneSettings.modelPosition;
    // Turns the view away from its set-up pose, so that a second Orbit set-up could not go
    // unnoticed.
    camera.rotate(20.0f, 0.0f, 0.0f);
    const std::vector<float> before = cameraPose();
    press({DIK_4});
    EXPECT_EQ(cameraPose(), before) << "no second Orbit set-up, no 30 degree tilt";
    EXPECT_EQ(sceneSettings.modelPosition, ship);
}

TEST_F(KeyBindingsTest, BackspaceLevelsOnlyInFlightAndFreeOrbit) {
    struct Case {
        CameraBehavior behavior;
        bool targetYAxisOrbiting;
        bool levels;
    };
    // clang-format off
    const Case cases[] = {
        {CameraBehavior::FirstPerson, true, false},
        {CameraBehavior::Spectator, true, false},
        {CameraBehavior::Flight, true, true},
        {CameraBehavior::Orbit, true, false},
        {CameraBehavior::Orbit, false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Joins behaviour and orbit style into one number, so the two Orbit cases can be told
        // apart in a failure message.
        SCOPED_TRACE(static_cast<int>(c.behavior) * 10 + c.targetYAxisOrbiting);
        camera = Camera{};
        camera.setPosition(0.5f, 1.0f, 0.5f);
        camera.setBehavior(c.behavior);
        // The style has to be set before the rotation: free orbiting takes the 30 degree roll,
        // orbiting about the target's Y axis does not.
        camera.setTargetYAxisOrbiting(c.targetYAxisOrbiting);
        camera.rotate(10.0f, 20.0f, 30.0f); // rolls where the behaviour allows it
        const std::vector<float> before = cameraPose();
        press({DIK_BACK});
        if (c.levels) {
            EXPECT_NEAR(camera.getXAxis().y, 0.0f, 1e-5f) << "roll removed";
        } else {
            // Exact equality: a Backspace that does not apply must leave the pose alone, not level
            // it to nearly the same values.
            EXPECT_EQ(cameraPose(), before);
        }
    }
}

TEST_F(KeyBindingsTest, SpaceSwitchesTheOrbitStyleAndLevelsOnlyWhenTurnedOn) {
    const std::vector<float> flight = cameraPose();
    press({DIK_SPACE});
    EXPECT_TRUE(camera.isTargetYAxisOrbiting()) << "outside Orbit nothing changes";
    EXPECT_EQ(cameraPose(), flight);

    // Entering Orbit from a level view leaves the pitch tracker at 0 while the
    // 30 degree tilt looks down; only levelling recomputes the tracker.
    press({DIK_4});
    // These two are preconditions. The tracker says 0 while the view points down at -sin(30
    // degrees) = -0.5, and this mismatch is what lets the next check tell whether levelling ran.
    ASSERT_EQ(camera.getAccumulatedPitch(), 0.0f);
    ASSERT_LT(camera.getZAxis().y, -0.4f);

    press({DIK_SPACE});
    EXPECT_FALSE(camera.isTargetYAxisOrbiting());
    EXPECT_EQ(camera.getAccumulatedPitch(), 0.0f) << "switching to free orbiting does not level";

    camera.rotate(0.0f, 0.0f, 40.0f); // free orbiting rolls
    ASSERT_GT(std::fabs(camera.getXAxis().y), 0.1f);
    press({DIK_SPACE});
    EXPECT_TRUE(camera.isTargetYAxisOrbiting());
    const Vector3& x = camera.getXAxis();
    const Vector3& up = camera.getTargetYAxis();
    // A dot product of 0 means the camera's right axis is perpendicular to the target's up axis,
    // so no roll is left relative to it.
    EXPECT_NEAR(x.x * up.x + x.y * up.y + x.z * up.z, 0.0f, 1e-5f) << "levelled to the target axis";
    // The factor turns radians into degrees. A z axis with y at -0.5, for example, gives a pitch
    // of -30.
    EXPECT_NEAR(camera.getAccumulatedPitch(), std::asin(camera.getZAxis().y) * 57.295776f, 1e-3f);
}

TEST_F(KeyBindingsTest, DisplaySwitchesAndSmoothingToggle) {
    // Help and parallax start off, the colour map and smoothing start on. Four keys in one frame
    // flip all four switches, and the second press puts each back.
    press({DIK_H, DIK_P, DIK_T, DIK_M});
    EXPECT_TRUE(sceneSettings.showHelp);
    EXPECT_TRUE(sceneSettings.parallaxEnabled);
    EXPECT_FALSE(sceneSettings.colorMapEnabled);
    EXPECT_FALSE(Mouse::instance().smoothingEnabled);
    press({DIK_H, DIK_P, DIK_T, DIK_M});
    EXPECT_FALSE(sceneSettings.showHelp);
    EXPECT_FALSE(sceneSettings.parallaxEnabled);
    EXPECT_TRUE(sceneSettings.colorMapEnabled);
    EXPECT_TRUE(Mouse::instance().smoothingEnabled);
}

TEST_F(KeyBindingsTest, RotationSpeedStepsAndLimitsInFloatArithmetic) {
    // 0.3 + 70 * 0.01 would be 1 on paper, but the rounding of each float step leaves the sum just
    // below it. Main and keypad plus take turns to show that both work the same binding.
    for (int step = 1; step <= 70; ++step) {
        press({step % 2 == 0 ? DIK_EQUALS : DIK_ADD});
    }
    EXPECT_LT(camera.getRotationSpeed(), 1.0f) << "70 steps from 0.3 stay just below 1";
    EXPECT_NEAR(camera.getRotationSpeed(), 1.0f, 1e-5f);
    press({DIK_EQUALS});
    EXPECT_EQ(camera.getRotationSpeed(), 1.0f) << "the 71st step is cut";
    // Already at the limit, so both plus keys together must leave the speed at exactly 1.
    press({DIK_ADD, DIK_EQUALS});
    EXPECT_EQ(camera.getRotationSpeed(), 1.0f);

    camera.setRotationSpeed(0.3f);
    // Two steps would give 0.28, so 0.29 shows that the two minus keys share one binding.
    press({DIK_MINUS, DIK_SUBTRACT});
    EXPECT_FLOAT_EQ(camera.getRotationSpeed(), 0.29f) << "both keys: one step";
    // Starts at 2 because the press above was the first step. After 30 steps 0.3 - 30 * 0.01 would
    // be 0, but rounding leaves a remainder just above it.
    for (int step = 2; step <= 30; ++step) {
        press({step % 2 == 0 ? DIK_MINUS : DIK_SUBTRACT});
    }
    EXPECT_GT(camera.getRotationSpeed(), 0.0f);
    EXPECT_LT(camera.getRotationSpeed(), 1e-7f) << "the 30th step leaves a tiny positive value";
    // The lower end differs from the upper one: a result of 0 or less is set to 0.01, not cut to
    // 0. At speed 0 mouse motion would no longer turn the camera.
    press({DIK_MINUS});
    EXPECT_EQ(camera.getRotationSpeed(), 0.01f) << "the 31st step reaches 0 or less";
    // 0.01 - 0.01 is exactly 0 in float, so this press tests the edge itself: a binding that reset
    // only negative results would stop at 0 here.
    press({DIK_SUBTRACT});
    EXPECT_EQ(camera.getRotationSpeed(), 0.01f) << "a step to exactly 0 is reset too";
}

TEST_F(KeyBindingsTest, WeightModifierStepsAndLimits) {
    Mouse& mouse = Mouse::instance();
    press({DIK_COMMA});
    press({DIK_COMMA});
    // 0.2f is exactly twice 0.1f, so no rounding remains after two steps. Unlike the rotation
    // speed, the weight may rest at 0.
    EXPECT_EQ(mouse.weightModifier, 0.0f) << "exactly 0 after two steps from 0.2";
    press({DIK_COMMA});
    EXPECT_EQ(mouse.weightModifier, 0.0f);

    mouse.weightModifier = 0.2f;
    // Seven steps of 0.1 from 0.2 give about 0.9, still under the limit. The eighth lands at 1 or
    // a rounding error past it and must come out as exactly 1.
    for (int step = 1; step <= 7; ++step) {
        press({DIK_PERIOD});
    }
    EXPECT_LT(mouse.weightModifier, 1.0f);
    EXPECT_NEAR(mouse.weightModifier, 0.9f, 1e-6f);
    press({DIK_PERIOD});
    EXPECT_EQ(mouse.weightModifier, 1.0f) << "the eighth step is cut";
}

// A request needs Enter to go from up to down while an Alt key is down. With Enter held first,
// frame one has the press but no Alt, and frame two has Alt but no new press, so the count stays
// 0.
TEST_F(KeyBindingsTest, AltEnterAsksForFullScreenOnlyWhenEnterGoesDownUnderAlt) {
    struct Case {
        const char* name;
        std::vector<std::vector<BYTE>> frames; // keys held in each frame
        // The sum over all frames of the case, so a request repeated while the keys stay down
        // would show as well.
        int requests;
    };
    // clang-format off
    const Case cases[] = {
        {"left Alt, then Enter", {{DIK_LMENU}, {DIK_LMENU, DIK_RETURN}}, 1},
        {"right Alt and Enter in one frame", {{DIK_RMENU, DIK_RETURN}}, 1},
        {"Alt held, Enter pressed twice", {{DIK_LMENU, DIK_RETURN}, {DIK_LMENU}, {DIK_LMENU, DIK_RETURN}}, 2},
        {"Alt pressed while Enter is held", {{DIK_RETURN}, {DIK_RETURN, DIK_LMENU}}, 0},
        {"keypad Enter", {{DIK_LMENU, DIK_NUMPADENTER}}, 0},
        {"Enter alone", {{DIK_RETURN}}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int requests = 0;
        for (const std::vector<BYTE>& keys : c.frames) {
            // The frames are vectors, which scriptKeys does not take, so it only clears the keys
            // here and the loop marks them one by one.
            scriptKeys({});
            for (BYTE key : keys) {
                fake_input::script().keyboard.keys[key] = 0x80;
            }
            Keyboard::instance().poll();
            const KeyRequests asked = processKeyBindings();
            EXPECT_FALSE(asked.close);
            requests += asked.toggleFullScreen ? 1 : 0;
        }
        // Clears both snapshots. Enter is still down when most cases end, and without a release
        // the next case's Enter would not count as a new press.
        pollInput({});
        pollInput({});
        EXPECT_EQ(requests, c.requests);
    }
}

} // namespace
