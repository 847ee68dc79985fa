/*
 * Checks which axes the camera turns about in each behaviour, and where pitch is limited, wrapped
 * or left alone. Most tests start from an unturned camera, so the expected views are plain sines
 * and cosines of the angles. The pitch tracker is checked beside the view because it counts
 * upwards as positive while rotate takes downwards as positive. The Orbit tests also check the
 * eye, since a turn there swings it around the target.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "camera_test_support.h"

namespace {

// One turn from level with the view and tracker it should leave. The tracker has the opposite sign
// to the pitch passed in: 10 gives -10, and the view's y becomes -sin 10 = -0.1736.
struct TurnCase {
    const char* name;
    CameraBehavior behavior;
    float heading, pitch, roll;
    Vector3 view;
    float accumulatedPitch;
};

// Positive heading turns right, positive pitch tilts down.
TEST(CameraRotate, TurnsFromTheIdentityInEachBehaviour) {
    const TurnCase cases[] = {
        {"FP heading", CameraBehavior::FirstPerson, 10, 0, 0, {0.17364818f, 0, 0.98480775f}, 0},
        {"FP pitch", CameraBehavior::FirstPerson, 0, 10, 0, {0, -0.17364818f, 0.98480775f}, -10},
        {"Spectator heading", CameraBehavior::Spectator, -90, 0, 0, {-1, 0, 0}, 0},
        {"Flight heading", CameraBehavior::Flight, 10, 0, 0, {0.17364818f, 0, 0.98480775f}, 0},
        {"Flight pitch", CameraBehavior::Flight, 0, -30, 0, {0, 0.5f, 0.8660254f}, 30},
        {"Flight roll only", CameraBehavior::Flight, 0, 0, 30, {0, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        Camera cam = cameraIn(c.behavior);
        cam.rotate(c.heading, c.pitch, c.roll);
        EXPECT_TRUE(nearlyEqual(cam.getViewDirection(), c.view, 1e-6f))
            << c.name << cam.getViewDirection();
        EXPECT_NEAR(cam.getAccumulatedPitch(), c.accumulatedPitch, 1e-5f) << c.name;
    }
}

TEST(CameraRotate, FirstPersonStopsAtStraightUpAndDown) {
    struct Case {
        float first, second;
        float accumulatedPitch;
        float viewY;
    };
    // clang-format off
    const Case cases[] = {
        {-100, 0, 90, 1},
        {-60, -60, 90, 1},
        {100, 0, -90, -1},
        {60, 60, -90, -1},
        {-90, 0, 90, 1},
        {-90, -5, 90, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        for (const CameraBehavior b : {CameraBehavior::FirstPerson, CameraBehavior::Spectator}) {
            Camera cam = cameraIn(b);
            cam.rotate(0, c.first, 0);
            cam.rotate(0, c.second, 0);
            EXPECT_EQ(cam.getAccumulatedPitch(), c.accumulatedPitch) << c.first << " " << c.second;
            EXPECT_NEAR(cam.getViewDirection().y, c.viewY, 1e-6f) << c.first << " " << c.second;
            // Turning back by the limit returns exactly to level.
            cam.rotate(0, c.viewY * 90, 0);
            // The turn back is 90 towards level, downwards from the top and upwards from the
            // bottom. If the view had gone past the limit while the tracker stopped at it, this
            // would miss level.
            EXPECT_NEAR(cam.getViewDirection().z, 1, 1e-6f) << c.first << " " << c.second;
        }
    }
}

TEST(CameraRotate, FirstPersonHeadingIsAboutWorldY) {
    // Pitched down, a heading turn keeps the view's elevation and the x axis level.
    Camera cam = cameraIn(CameraBehavior::FirstPerson);
    cam.rotate(0, 40, 0);
    // Pitched down by 40, the view's y is -sin 40, about -0.643. Turning about the camera's own
    // tilted y axis would change it and tip the x axis.
    const float elevation = cam.getViewDirection().y;
    cam.rotate(70, 0, 0);
    cam.rotate(-150, 0, 0);
    EXPECT_NEAR(cam.getViewDirection().y, elevation, 1e-6f);
    EXPECT_NEAR(cam.getXAxis().y, 0, 1e-6f);
}

TEST(CameraRotate, FirstPersonAndSpectatorIgnoreRollButRebuild) {
    for (const CameraBehavior b : {CameraBehavior::FirstPerson, CameraBehavior::Spectator}) {
        Camera cam = cameraIn(b);
        cam.rotate(20, 10, 0);
        const Quaternion before = cam.getOrientation();
        cam.setOrbitOffsetDistance(4); // unused outside Orbit
        cam.rotate(0, 0, 45);
        // Not compared exactly, since a rebuild normalises the orientation again and may change
        // its last digits.
        EXPECT_TRUE(nearlyEqual(cam.getOrientation(), before, 1e-7f)) << b;
        EXPECT_NEAR(cam.getXAxis().y, 0, 1e-6f) << b;
    }
}

TEST(CameraRotate, PositiveRollLowersTheRightSide) {
    Camera cam = cameraIn(CameraBehavior::Flight);
    cam.rotate(0, 0, 30);
    // The x axis turns to (cos 30, -sin 30, 0), so its right end dips below the horizon.
    EXPECT_TRUE(nearlyEqual(cam.getXAxis(), Vector3{0.8660254f, -0.5f, 0}, 1e-6f))
        << cam.getXAxis();
}

TEST(CameraRotate, FlightTurnsAboutItsOwnAxes) {
    // Rolled a quarter turn to the right, a heading turn moves the view in the world's vertical
    // plane.
    Camera cam = cameraIn(CameraBehavior::Flight);
    cam.rotate(0, 0, 90);
    cam.rotate(30, 0, 0);
    // After the roll the camera's up points along world x, so turning about it keeps the view's x
    // at 0 and tips the view by 30 degrees, a y of sin 30 = 0.5. The sign is left open.
    EXPECT_NEAR(cam.getViewDirection().x, 0, 1e-6f);
    EXPECT_NEAR(std::fabs(cam.getViewDirection().y), 0.5f, 1e-6f);
}

TEST(CameraRotate, FlightPitchWrapsAt360) {
    struct Case {
        int steps;
        float stepPitch, turn, expected;
    };
    // rotate takes pitch down as positive; the tracker counts up as positive.
    const Case cases[] = {
        {35, -10, -20, 10}, // 350 + 20 -> 370 -> 10
        {35, 10, 20, -10},  // -350 - 20 -> -370 -> -10
        {36, -10, 0, 360},  // exactly 360 is kept
        {0, 0, -400, 40},   // one wrap per turn
        {0, 0, 370, -10},   // -370 -> -10
    };
    for (const auto& c : cases) {
        Camera cam = cameraIn(CameraBehavior::Flight);
        // Small steps bring the tracker near the limit without crossing it, so the single turn
        // after the loop is the one that wraps.
        for (int i = 0; i < c.steps; ++i) {
            cam.rotate(0, c.stepPitch, 0);
        }
        // In the third case this turn is 0, so a full 360 must also survive a call that adds
        // nothing.
        cam.rotate(0, c.turn, 0);
        EXPECT_NEAR(cam.getAccumulatedPitch(), c.expected, 1e-3f) << c.steps << " " << c.turn;
    }
}

// The distance must be set before the entry, which places the eye at (0, 0, -distance) looking
// along z.
Camera orbitingOrigin(float distance, bool targetYAxis) {
    Camera cam;
    cam.setOrbitOffsetDistance(distance);
    cam.setBehavior(CameraBehavior::Orbit); // target = the old eye, the origin
    cam.setTargetYAxisOrbiting(targetYAxis);
    return cam;
}

TEST(CameraRotate, OrbitSwingsTheEyeAroundTheTarget) {
    struct Case {
        const char* name;
        float heading, pitch;
        Vector3 view, eye;
    };
    // The eye is always the target minus the view times 2, so a heading of 90 gives the view (1,
    // 0, 0) and the eye (-2, 0, 0).
    const Case cases[] = {
        {"heading", 90, 0, {1, 0, 0}, {-2, 0, 0}},
        {"heading left", -90, 0, {-1, 0, 0}, {2, 0, 0}},
        {"pitch", 0, 90, {0, -1, 0}, {0, 2, 0}},
        {"half turn", 180, 0, {0, 0, -1}, {0, 0, 2}},
    };
    // Both modes must agree here: the camera enters unturned, so the saved axis and its own y axis
    // are the same for a single turn.
    for (const bool targetY : {true, false}) {
        for (const auto& c : cases) {
            Camera cam = orbitingOrigin(2, targetY);
            EXPECT_TRUE(nearlyEqual(cam.getPosition(), Vector3{0, 0, -2}, 1e-6f));
            cam.rotate(c.heading, c.pitch, 0);
            EXPECT_TRUE(nearlyEqual(cam.getViewDirection(), c.view, 1e-6f))
                << c.name << cam.getViewDirection();
            EXPECT_TRUE(nearlyEqual(cam.getPosition(), c.eye, 1e-5f))
                << c.name << cam.getPosition();
            EXPECT_EQ(cam.getAccumulatedPitch(), 0.0f) << "Orbit leaves the tracker alone";
        }
    }
}

TEST(CameraRotate, OrbitRollsOnlyWhenFree) {
    Camera targetY = orbitingOrigin(2, true);
    targetY.rotate(0, 0, 30);
    EXPECT_TRUE(nearlyEqual(targetY.getXAxis(), Vector3{1, 0, 0}, 1e-6f));
    Camera free = orbitingOrigin(2, false);
    free.rotate(0, 0, 30);
    EXPECT_TRUE(nearlyEqual(free.getXAxis(), Vector3{0.8660254f, -0.5f, 0}, 1e-6f))
        << free.getXAxis();
    // The roll is about the line from eye to target, so it tips the axes but leaves the eye in
    // place.
    EXPECT_TRUE(nearlyEqual(free.getPosition(), Vector3{0, 0, -2}, 1e-6f));
}

TEST(CameraRotate, TargetYAxisOrbitTurnsAboutTheAxisSavedOnEntry) {
    // Entered while rolled, the heading turn circles the axis the camera's up had then.
    Camera cam;
    cam.rotate(0, 0, 40);
    // With a roll of 40 this is (sin 40, cos 40, 0), clearly different from the world's y axis, so
    // a turn about the wrong one would fail below.
    const Vector3 up = cam.getYAxis();
    cam.setOrbitOffsetDistance(3);
    cam.setBehavior(CameraBehavior::Orbit);
    EXPECT_TRUE(nearlyEqual(cam.getTargetYAxis(), up, 1e-6f));
    // 12 turns of 30 make 360 degrees, which must bring the eye back to where it entered.
    for (int i = 0; i < 12; ++i) {
        cam.rotate(30, 0, 0);
        const Vector3 offset = cam.getPosition() - cam.getTarget();
        EXPECT_NEAR(D3DXVec3Dot(&offset, &up), 0, 1e-5f)
            << "the eye stays in the plane square to the axis";
        EXPECT_NEAR(D3DXVec3Length(&offset), 3, 1e-5f);
    }
    // The tolerance is wider than for a single turn because the rounding of twelve turns adds up.
    EXPECT_TRUE(nearlyEqual(cam.getPosition(), Vector3{0, 0, -3}, 1e-4f)) << "a full circle";
}

// Rounding in each quaternion product would slowly grow or shrink the
// orientation; every rebuild brings it back to unit length.
TEST(CameraRotate, ManyTurnsKeepTheOrientationUnit) {
    Camera cam = cameraIn(CameraBehavior::Flight);
    for (int i = 0; i < 100000; ++i) {
        // Runs through 13 angles from -2.1 to 2.34 degrees, so turns of both signs and varied
        // sizes mix on all three axes.
        const float a = static_cast<float>(i % 13) * 0.37f - 2.1f;
        cam.rotate(a, -0.7f * a, 0.3f * a);
    }
    // 2e-7 is less than two float steps above 1 (1.19e-7 each), so even a tiny drift per turn
    // would show after 100,000 of them.
    EXPECT_NEAR(D3DXQuaternionLength(&cam.getOrientation()), 1, 2e-7f);
}

} // namespace
