// The camera controller on the recording fakes: start-up settings, the movement
// keys and their velocity resets, mouse turns per behaviour, the keyboard turns
// of Flight and free Orbit, wheel zoom and the middle button.
#include "camera/camera.h"
#include "camera/camera_reset.h"
#include "input/controller.h"
#include "input/input_reset.h"
#include "input/mouse.h"
#include "input/movement_keys.h"
#include "platform/math/math.h"
#include "render/render_reset.h"
#include "render/scene_settings.h"
#include "tests/input/fake_platform.h"
#include "tests/input/input_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Radians in one degree, pi / 180. The camera takes its angles in degrees while std::sin and
// std::cos want radians, so 30.0f * degrees is about 0.5236.
constexpr float degrees = 0.017453292f;

float distance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The camera, sceneSettings and the Keyboard and Mouse instances outlive a test, so SetUp resets
// them all before each one. A test then scripts the devices through runFrame or pollInput and
// reads the result back from those same globals.
class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetFakePlatform();
        resetCameraGlobals();
        resetInputGlobals();
        resetRenderGlobals();
        // Must follow resetInputGlobals, which leaves smoothing on. With it off, 10 counts at
        // rotation speed 0.3 turn the view by 3 degrees within the same frame.
        Mouse::instance().smoothingEnabled = false; // raw counts reach the camera
        // Two polls empty both the current and the previous snapshot, so the first key a test
        // scripts counts as a new press.
        pollInput({});
        pollInput({});
    }

    // A camera of the given behaviour looking along +Z from (0, 1, 0), inside the bounds.
    static void placeCamera(CameraBehavior behavior) {
        // A fresh Camera drops the rotation, velocity and orbit style of the case before, so a
        // loop can place the camera again for each case. Acceleration and top speed are the values
        // initCamera sets.
        camera = Camera{};
        camera.setAcceleration(8.0f, 8.0f, 8.0f);
        camera.setMaxVelocity(1.0f, 1.0f, 1.0f);
        camera.setOrbitOffsetDistance(2.0f);
        camera.setBehavior(behavior);
        // In Orbit the eye follows from the target and the offset distance, so only the other
        // behaviours get a position of their own.
        if (behavior != CameraBehavior::Orbit) {
            camera.setPosition(0.0f, 1.0f, 0.0f);
        }
    }
};

TEST_F(ControllerTest, InitCameraSetsTheStartUpValuesAndOrbitsTheShip) {
    initCamera(1366.0f / 768.0f);
    EXPECT_EQ(camera.getAspectRatio(), 1366.0f / 768.0f);
    EXPECT_EQ(camera.getFieldOfView(), 90.0f);
    EXPECT_EQ(camera.getNearDistance(), 0.1f);
    EXPECT_EQ(camera.getFarDistance(), 100.0f);
    EXPECT_EQ(camera.getOrbitMinDistance(), 1.5f);
    EXPECT_EQ(camera.getOrbitMaxDistance(), 5.0f);
    EXPECT_TRUE(nearlyEqual(camera.getAcceleration(), Vector3{8, 8, 8}, 0.0f));
    EXPECT_TRUE(nearlyEqual(camera.getMaxVelocity(), Vector3{1, 1, 1}, 0.0f));

    EXPECT_EQ(camera.getBehavior(), CameraBehavior::Orbit);
    EXPECT_TRUE(nearlyEqual(sceneSettings.modelPosition, Vector3{0.0f, 0.7f, 0.0f}, 1e-6f));
    EXPECT_TRUE(nearlyEqual(sceneSettings.modelOrientation, Quaternion{}, 1e-6f));
    EXPECT_TRUE(nearlyEqual(camera.getTarget(), sceneSettings.modelPosition, 1e-6f));
    EXPECT_NEAR(distance(camera.getPosition(), camera.getTarget()), 2.55f, 1e-5f);
    // Tilted 30 degrees down: the eye is above the ship, looking down at it.
    EXPECT_NEAR(camera.getViewDirection().y, -std::sin(30.0f * degrees), 1e-5f);
    // The sine of 30 degrees is 0.5, so the eye stands 2.55 * 0.5 = 1.275 above the ship's 0.7, at
    // about 1.975.
    EXPECT_GT(camera.getPosition().y, 0.7f);

    // Run again while in Orbit: no second set-up.
    const Vector3 eye = camera.getPosition();
    // Plants a position that a second set-up would overwrite. Finding it unchanged after
    // initCamera shows that the Orbit set-up was skipped.
    sceneSettings.modelPosition = {9.0f, 9.0f, 9.0f};
    initCamera(1366.0f / 768.0f);
    EXPECT_EQ(sceneSettings.modelPosition, (Vector3{9.0f, 9.0f, 9.0f}));
    EXPECT_TRUE(nearlyEqual(camera.getPosition(), eye, 1e-5f));
}

TEST_F(ControllerTest, TheShipTakesTheInverseOfTheCameraOrientation) {
    camera.rotate(30.0f, 10.0f, 5.0f); // Flight: any orientation
    // Both values are copied before beginModelOrbit, which moves and tilts the camera. Read
    // afterwards they would describe the orbiting camera instead.
    const Quaternion before = camera.getOrientation();
    const Vector3 eye = camera.getPosition();
    beginModelOrbit();
    Quaternion product;
    // A rotation times its inverse gives the identity, which is what Quaternion{} holds, so the
    // check works for any start orientation without computing the inverse here.
    D3DXQuaternionMultiply(&product, &before, &sceneSettings.modelOrientation);
    EXPECT_TRUE(nearlyEqual(product, Quaternion{}, 1e-5f));
    EXPECT_TRUE(nearlyEqual(sceneSettings.modelPosition, eye, 0.0f));
}

// Each row with a first press zeroes its axis in one shared copy of the velocity and writes the
// whole vector back, so the last such row wins. W and D from (0.3, 0.4, 0.5): W writes (0.3, 0.4,
// 0), then D writes (0, 0.4, 0.5), and z is back.
TEST_F(ControllerTest, MovementKeysGiveADirectionAndZeroTheirAxisOnTheFirstPress) {
    struct Case {
        const char* name;
        std::initializer_list<BYTE> previous; // held at the call before
        std::initializer_list<BYTE> held;
        Vector3 direction;
        // The three start values differ, so the result shows which component was zeroed and that
        // the other two kept their own values.
        Vector3 velocityAfter; // from (0.3, 0.4, 0.5)
    };
    // clang-format off
    const Case cases[] = {
        {"W starts forward", {}, {DIK_W}, {0, 0, 1}, {0.3f, 0.4f, 0.0f}},
        {"up arrow is W", {}, {DIK_UP}, {0, 0, 1}, {0.3f, 0.4f, 0.0f}},
        {"S and down arrow: one row", {}, {DIK_S, DIK_DOWN}, {0, 0, -1}, {0.3f, 0.4f, 0.0f}},
        {"D and A cancel", {}, {DIK_D, DIK_LEFT}, {0, 0, 0}, {0.0f, 0.4f, 0.5f}},
        {"E and page up", {}, {DIK_PRIOR}, {0, 1, 0}, {0.3f, 0.0f, 0.5f}},
        {"Q and page down", {}, {DIK_Q, DIK_NEXT}, {0, -1, 0}, {0.3f, 0.0f, 0.5f}},
        {"W and D together: the last first press decides", {}, {DIK_W, DIK_D}, {1, 0, 1}, {0.0f, 0.4f, 0.5f}},
        {"S and D together: right comes after backward", {}, {DIK_S, DIK_D}, {1, 0, -1}, {0.0f, 0.4f, 0.5f}},
        {"D and E together: up comes after right", {}, {DIK_RIGHT, DIK_E}, {1, 1, 0}, {0.3f, 0.0f, 0.5f}},
        {"A and Q together: down comes after left", {}, {DIK_A, DIK_Q}, {-1, -1, 0}, {0.3f, 0.0f, 0.5f}},
        {"W held: no reset", {DIK_W}, {DIK_W}, {0, 0, 1}, {0.3f, 0.4f, 0.5f}},
        {"W held, D added", {DIK_W}, {DIK_W, DIK_RIGHT}, {1, 0, 1}, {0.0f, 0.4f, 0.5f}},
        {"all released", {DIK_W, DIK_A}, {}, {0, 0, 0}, {0.3f, 0.4f, 0.5f}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty round ends the holds of the case before. The next round makes the keys in
        // previous count as held, so only keys new in held are first presses.
        pollInput({});
        readMovementDirection();
        pollInput(c.previous);
        readMovementDirection();
        // Set after the round with previous, because first presses in that round would already
        // zero a component.
        camera.setCurrentVelocity(0.3f, 0.4f, 0.5f);
        pollInput(c.held);
        // This call also does the velocity resets, so it has to run before the velocity is
        // checked.
        EXPECT_EQ(readMovementDirection(), c.direction);
        EXPECT_EQ(camera.getCurrentVelocity(), c.velocityAfter);
    }
}

TEST_F(ControllerTest, MouseMotionTurnsEachBehaviourItsOwnWay) {
    // Rotation speed 0.3 and 10 counts: 3 degrees.
    const float s = std::sin(3.0f * degrees);
    const float c = std::cos(3.0f * degrees);
    struct Case {
        CameraBehavior behavior;
        LONG x, y;
        Vector3 view; // view direction after the frame
        float rightY; // the x axis's Y component: roll
    };
    // Ten counts to the right turn the view right in First Person and Spectator, roll Flight and
    // swing the Orbit view left. Ten counts down lower the view in First Person but raise it in
    // Flight and Orbit.
    const Case cases[] = {
        {CameraBehavior::FirstPerson, 10, 0, {s, 0, c}, 0.0f},
        {CameraBehavior::FirstPerson, 0, 10, {0, -s, c}, 0.0f},
        {CameraBehavior::Spectator, 10, 0, {s, 0, c}, 0.0f},
        {CameraBehavior::Spectator, 0, -10, {0, s, c}, 0.0f},
        {CameraBehavior::Flight, 10, 0, {0, 0, 1}, -s},
        {CameraBehavior::Flight, 0, 10, {0, s, c}, 0.0f},
        {CameraBehavior::Orbit, 10, 0, {-s, 0, c}, 0.0f},
        {CameraBehavior::Orbit, 0, 10, {0, s, c}, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(k.behavior) << " " << k.x << "," << k.y);
        // Placing the camera anew keeps the 3 degree turns of the cases from adding up.
        placeCamera(k.behavior);
        runFrame({}, 1.0f / 60.0f, {k.x, k.y});
        EXPECT_TRUE(nearlyEqual(camera.getViewDirection(), k.view, 1e-5f));
        EXPECT_NEAR(camera.getXAxis().y, k.rightY, 1e-5f);
    }
}

TEST_F(ControllerTest, FlightTurnsWithADAtOneHundredDegreesPerSecondAndNeverStrafes) {
    placeCamera(CameraBehavior::Flight);
    const Vector3 eye = camera.getPosition();
    runFrame({DIK_D}, 0.25f);          // 25 degrees right
    runFrame({DIK_D}, 0.25f);          // 50
    runFrame({DIK_A, DIK_LEFT}, 0.1f); // one row: 10 back
    // 25 + 25 - 10 = 40 degrees. If A and the left arrow counted separately, the last frame would
    // take back 20 and leave 30.
    const float heading = 40.0f * degrees;
    EXPECT_TRUE(nearlyEqual(camera.getViewDirection(),
                            Vector3{std::sin(heading), 0.0f, std::cos(heading)}, 1e-5f));
    EXPECT_TRUE(nearlyEqual(camera.getPosition(), eye, 0.0f)) << "A and D never move the eye";
    // The position alone would miss a strafe that had just begun, since velocity gained in one
    // frame moves the eye in the next.
    EXPECT_EQ(camera.getCurrentVelocity().x, 0.0f);

    runFrame({DIK_W}, 0.5f); // from rest: speeds up, the move comes next frame
    runFrame({DIK_W}, 0.1f);
    EXPECT_GT(distance(camera.getPosition(), eye), 0.0f) << "W still flies";
}

TEST_F(ControllerTest, FreeOrbitRollsWithADAndTargetAxisOrbitingIgnoresThem) {
    placeCamera(CameraBehavior::Orbit);
    const Vector3 eye = camera.getPosition();
    // At 100 degrees per second this would be a 30 degree roll, so an x axis that stays level
    // shows that D was ignored.
    runFrame({DIK_D}, 0.3f);
    EXPECT_TRUE(nearlyEqual(camera.getPosition(), eye, 1e-6f));
    EXPECT_NEAR(camera.getXAxis().y, 0.0f, 1e-6f) << "target-Y-axis orbiting does not roll";

    camera.setTargetYAxisOrbiting(false);
    // Releases D, so the roll below comes from one new press made in the free style.
    runFrame({}, 0.3f);
    runFrame({DIK_D}, 0.3f); // 30 degrees: the right side goes down
    EXPECT_NEAR(camera.getXAxis().y, -std::sin(30.0f * degrees), 1e-5f);
    runFrame({DIK_A}, 0.3f);
    EXPECT_NEAR(camera.getXAxis().y, 0.0f, 1e-5f);
}

TEST_F(ControllerTest, OrbitDoesNotMoveButMovementKeysStillResetVelocity) {
    placeCamera(CameraBehavior::Orbit);
    const Vector3 eye = camera.getPosition();
    camera.setCurrentVelocity(0.5f, 0.6f, 0.7f);
    // W's row writes (0.5, 0.6, 0), then E's row writes (0.5, 0, 0.7) from the same copy, which
    // brings z back.
    runFrame({DIK_W, DIK_E}, 0.5f);
    // Each first press writes all three components from one copy: E's row comes last.
    EXPECT_EQ(camera.getCurrentVelocity(), (Vector3{0.5f, 0.0f, 0.7f}));
    // Only S is new here: its row starts from (0.5, 0, 0.7) and zeroes z. E is still held, so in a
    // behaviour that moves, y would grow during this half second.
    runFrame({DIK_W, DIK_E, DIK_S}, 0.5f);
    EXPECT_EQ(camera.getCurrentVelocity(), (Vector3{0.5f, 0.0f, 0.0f})) << "no acceleration";
    EXPECT_TRUE(nearlyEqual(camera.getPosition(), eye, 1e-6f));
}

TEST_F(ControllerTest, TheWheelZoomsOneUnitPerPollWithinTheStartUpLimits) {
    initCamera(1366.0f / 768.0f);
    // Only the sign of the count matters: 120 and 2400 each ask for one unit in, -1 and -360 for
    // one unit out. Each poll starts from the distance the one before left. From 1.55 the second
    // would reach 0.55 and stops at 1.5; near the far end 4.5 + 1 stops at 5.0.
    const struct {
        LONG wheel;
        float distance;
    } polls[] = {{120, 1.55f}, {2400, 1.5f}, {0, 1.5f},    {-1, 2.5f},
                 {-120, 3.5f}, {-360, 4.5f}, {-120, 5.0f}, {-120, 5.0f}};
    for (const auto& p : polls) {
        SCOPED_TRACE(p.wheel);
        runFrame({}, 1.0f / 60.0f, {0, 0, p.wheel});
        EXPECT_NEAR(distance(camera.getPosition(), camera.getTarget()), p.distance, 1e-5f);
    }

    // Key 1 goes down and up before the eye is recorded, so a move caused by entering First Person
    // is not taken for zoom.
    runFrame({DIK_1});
    runFrame({});
    ASSERT_EQ(camera.getBehavior(), CameraBehavior::FirstPerson);
    const Vector3 eye = camera.getPosition();
    runFrame({}, 1.0f / 60.0f, {0, 0, 120});
    EXPECT_TRUE(nearlyEqual(camera.getPosition(), eye, 1e-6f)) << "no zoom outside Orbit";
}

TEST_F(ControllerTest, TheMiddleButtonLevelsInEveryBehaviour) {
    struct Case {
        CameraBehavior behavior;
        bool targetYAxisOrbiting;
    };
    // Orbit is tried in its free style, because orbiting about the target's Y axis does not roll
    // and would leave nothing to level.
    const Case cases[] = {{CameraBehavior::FirstPerson, true},
                          {CameraBehavior::Spectator, true},
                          {CameraBehavior::Flight, true},
                          {CameraBehavior::Orbit, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.behavior));
        placeCamera(c.behavior);
        camera.setTargetYAxisOrbiting(c.targetYAxisOrbiting);
        camera.rotate(20.0f, 15.0f, 35.0f);
        runFrame({}, 1.0f / 60.0f, {0, 0, 0, true});
        EXPECT_NEAR(camera.getXAxis().y, 0.0f, 1e-5f);
        // In Orbit the target is the point being orbited, so the check of a target just ahead of
        // the eye does not apply.
        if (c.behavior != CameraBehavior::Orbit) {
            // Levelling outside Orbit aims one unit ahead of the eye.
            const Vector3& eye = camera.getPosition();
            const Vector3& view = camera.getViewDirection();
            EXPECT_TRUE(nearlyEqual(camera.getTarget(),
                                    Vector3{eye.x + view.x, eye.y + view.y, eye.z + view.z},
                                    1e-5f));
        }
        // Held: no second levelling.
        camera.rotate(0.0f, 0.0f, 20.0f);
        runFrame({}, 1.0f / 60.0f, {0, 0, 0, true});
        // Only Flight and free Orbit roll, so only they can show that the held button did nothing:
        // the new 20 degrees remain, about 0.34 in a level view and well above 0.1.
        if (c.behavior == CameraBehavior::Flight || c.behavior == CameraBehavior::Orbit) {
            EXPECT_GT(std::fabs(camera.getXAxis().y), 0.1f);
        }
        // Releases the button. Without this frame the next case's press would count as still held
        // and level nothing.
        runFrame({}, 1.0f / 60.0f, {});
    }
}

TEST_F(ControllerTest, TheCameraIsKeptInsideTheBoundsOutsideOrbit) {
    placeCamera(CameraBehavior::Spectator);
    // Each component is cut on its own: x from 6 to 4, y from 0 up to 0.7 and z from -9 to -4.
    camera.setPosition(6.0f, 0.0f, -9.0f);
    runFrame({});
    EXPECT_TRUE(nearlyEqual(camera.getPosition(), Vector3{4.0f, 0.7f, -4.0f}, 0.0f));

    // The clamp comes after this frame's motion: a moving eye never ends outside.
    camera.setPosition(0.0f, 1.0f, 3.95f);
    // The move would end at 3.95 + 0.14 = 4.09, where 0.14 equals 1.0 * 0.1 + 0.5 * 8 * 0.1 * 0.1.
    // A clamp made before the motion would leave the eye there for this frame.
    camera.setCurrentVelocity(0.0f, 0.0f, 1.0f);
    runFrame({}, 0.1f); // 0.14 forward, past the box
    EXPECT_EQ(camera.getPosition().z, 4.0f);
}

} // namespace
