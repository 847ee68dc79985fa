/*
 * Checks how the camera changes speed, moves, stays inside its box and zooms. Most tests set up a
 * camera with known limits, apply one or a few calls and compare the position or velocity with
 * values worked out by hand. The motion tests rest on one order inside a frame: the displacement
 * comes from the speed the frame began with, and the new speed takes effect from the next one.
 * Orbit is the exception throughout, since its eye follows the target and the distance and not the
 * movement calls.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "camera_test_support.h"

namespace {

constexpr float frame = 1.0f / 60.0f;
// The speed gained or lost in one frame at acceleration 8: 8 / 60 = 0.1333.
constexpr float perFrameChange = 8.0f * frame; // 0.1333 units per second

// The controller's limits: acceleration 8 and velocity 1 on every axis.
Camera moving(CameraBehavior behavior) {
    Camera c = cameraIn(behavior);
    c.setAcceleration(8, 8, 8);
    c.setMaxVelocity(1, 1, 1);
    return c;
}

TEST(CameraApplyMotion, HoldingForwardFromRest) {
    Camera c = moving(CameraBehavior::Spectator);
    const Vector3 forward{0, 0, 1};
    c.applyMotion(forward, frame);
    EXPECT_EQ(c.getPosition(), (Vector3{0, 0, 0}))
        << "a key pressed from rest moves from the next frame on";
    EXPECT_NEAR(c.getCurrentVelocity().z, 0.13333f, 1e-5f);

    c.applyMotion(forward, frame);
    EXPECT_NEAR(c.getPosition().z, 0.0033333f, 1e-7f); // 0.1333/60 + 0.5 * 8/3600
    EXPECT_EQ(c.getPosition().x, 0.0f);
    EXPECT_EQ(c.getPosition().y, 0.0f);

    // Two frames have passed, so f counts on from 3. The speed after f frames is f x 0.1333:
    // 0.9333 after 7, and 1.0667 after 8, which is cut to exactly 1.
    for (int f = 3; f <= 12; ++f) {
        c.applyMotion(forward, frame);
        if (f < 8) {
            EXPECT_LT(c.getCurrentVelocity().z, 1.0f) << f;
        } else {
            EXPECT_EQ(c.getCurrentVelocity().z, 1.0f) << f;
        }
    }
}

TEST(CameraApplyMotion, ReleasingForwardSlowsToExactRest) {
    Camera c = moving(CameraBehavior::Flight);
    c.setCurrentVelocity(0, 0, 1);
    float previous = 1;
    int frames = 0;
    // The cap of 100 ends the loop if the speed never reaches exactly 0.
    while (c.getCurrentVelocity().z != 0 && frames < 100) {
        c.applyMotion({0, 0, 0}, frame);
        const float now = c.getCurrentVelocity().z;
        EXPECT_GE(now, 0.0f);
        // The last frame is left out because it is shorter: after 7 frames 0.0667 is left, less
        // than a full change of 0.1333, so the speed goes to 0 instead of turning negative.
        if (now > 0) {
            EXPECT_NEAR(previous - now, perFrameChange, 1e-5f);
        }
        previous = now;
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    const Vector3 rest = c.getPosition();
    c.applyMotion({0, 0, 0}, frame);
    EXPECT_EQ(c.getPosition(), rest) << "no drift at rest";
}

TEST(CameraAccelerate, PerAxisRulesInOrder) {
    struct Case {
        const char* name;
        float start, direction;
        float afterOne, afterMany;
    };
    // The afterOne value follows from a single change of 0.1333: reversing from 0.5 gives 0.3667,
    // while slowing from 0.05 stops at 0 because a full change would pass it.
    const Case cases[] = {
        {"reverse through zero", 0.5f, -1, 0.5f - perFrameChange, -1},
        {"forward to the limit", 0.95f, 1, 1, 1},
        {"slow down from below", -0.5f, 0, -0.5f + perFrameChange, 0},
        {"slow down, no overshoot", 0.05f, 0, 0, 0},
        {"rest stays rest", 0, 0, 0, 0},
        {"over the limit is cut", 3, 1, 1, 1},
        {"under the limit is cut", -3, -1, -1, -1},
    };
    for (const auto& c : cases) {
        Camera cam = moving(CameraBehavior::Flight);
        cam.setCurrentVelocity(c.start, 0, 0);
        cam.accelerate({c.direction, 0, 0}, frame);
        EXPECT_NEAR(cam.getCurrentVelocity().x, c.afterOne, 1e-6f) << c.name;
        // 40 more frames could change the speed by 5.33, more than enough for each case to settle,
        // so the final value is compared exactly.
        for (int i = 0; i < 40; ++i) {
            cam.accelerate({c.direction, 0, 0}, frame);
        }
        EXPECT_EQ(cam.getCurrentVelocity().x, c.afterMany) << c.name;
        EXPECT_EQ(cam.getPosition(), (Vector3{0, 0, 0})) << "accelerate never moves the eye";
    }
    // Axes are independent, each with its own limits.
    Camera cam = moving(CameraBehavior::Flight);
    cam.setAcceleration(1, 2, 4);
    cam.setMaxVelocity(10, 10, 0.05f);
    // Half a second gives 1 x 0.5 = 0.5, -2 x 0.5 = -1 and 4 x 0.5 = 2, and the last is cut to its
    // own limit of 0.05.
    cam.accelerate({1, -1, 1}, 0.5f);
    EXPECT_EQ(cam.getCurrentVelocity(), (Vector3{0.5f, -1, 0.05f}));
}

TEST(CameraApplyMotion, ZeroVelocityDisplacesNothingEvenWithAKeyHeld) {
    Camera c = moving(CameraBehavior::Spectator);
    c.setPosition(0.5f, 1, 0.25f);
    // The acceleration term alone would be 0.5 x 8 x 0.01 = 0.04 on each axis, so applying it from
    // rest would show here.
    c.applyMotion({1, 1, 1}, 0.1f);
    EXPECT_EQ(c.getPosition(), (Vector3{0.5f, 1, 0.25f}));
}

TEST(CameraApplyMotion, DisplacementPerAxis) {
    struct Case {
        const char* name;
        float velocityX, directionX;
        float expectedDx;
    };
    const float e = frame;
    // 0.5 x 8 / 3600 = 0.00111, the part of a frame's displacement that does not depend on the
    // speed.
    const float accelerationTerm = 0.5f * 8 * e * e;
    // The threshold for rest lies between 5e-7 and 2e-6. Below it an axis with no key held stays
    // put, while a held key still adds the acceleration term.
    const Case cases[] = {
        {"decaying forwards", 0.5f, 0, 0.5f * e + accelerationTerm},
        // The acceleration term keeps its sign whatever the direction of travel.
        {"decaying backwards", -0.5f, 0, -0.5f * e + accelerationTerm},
        {"at rest below the threshold", 5e-7f, 0, 0},
        {"tiny but held", 5e-7f, 1, 5e-7f * e + accelerationTerm},
        {"just above the threshold", 2e-6f, 0, 2e-6f * e + accelerationTerm},
    };
    for (const auto& c : cases) {
        Camera cam = moving(CameraBehavior::Spectator); // identity: x axis is world x
        // The z speed of 1, with its key held, keeps the camera as a whole in motion, so only the
        // rule for x varies between the cases.
        cam.setCurrentVelocity(c.velocityX, 0, 1);
        cam.applyMotion({c.directionX, 0, 1}, e);
        // The tolerance is this fine because the smallest speed adds only 5e-7 / 60, about 8e-9.
        EXPECT_NEAR(cam.getPosition().x, c.expectedDx, 1e-9f) << c.name;
        EXPECT_NEAR(cam.getPosition().z, e + accelerationTerm, 1e-7f) << c.name;
        EXPECT_EQ(cam.getPosition().y, 0.0f) << c.name;
    }
}

TEST(CameraMoveBy, AxesOfEachBehaviour) {
    // The sine and cosine of 45 degrees: a unit step along a view pitched up by 45 rises and
    // advances by this much.
    const float h = 0.70710678f;
    struct Case {
        const char* name;
        CameraBehavior behavior;
        float heading, pitch, roll;
        Vector3 move, expected;
    };
    // clang-format off
    const Case cases[] = {
        {"FP pitched up: forward stays level", CameraBehavior::FirstPerson, 0, -45, 0, {0, 0, 1}, {0, 0, 1}},
        {"FP turned: forward follows the heading", CameraBehavior::FirstPerson, 90, -45, 0, {0, 0, 1}, {1, 0, 0}},
        {"Spectator pitched up: along the view", CameraBehavior::Spectator, 0, -45, 0, {0, 0, 1}, {0, h, h}},
        {"Flight pitched up: along the view", CameraBehavior::Flight, 0, -45, 0, {0, 0, 1}, {0, h, h}},
        {"Flight rolled: up is world up", CameraBehavior::Flight, 0, 0, 90, {0, 1, 0}, {0, 1, 0}},
        {"Flight rolled: strafe follows the x axis", CameraBehavior::Flight, 0, 0, 90, {1, 0, 0}, {0, -1, 0}},
        {"FP strafe", CameraBehavior::FirstPerson, 90, 0, 0, {2, 0, 0}, {0, 0, -2}},
    };
    // clang-format on
    for (const auto& c : cases) {
        Camera cam = cameraIn(c.behavior);
        cam.rotate(c.heading, c.pitch, c.roll);
        cam.moveBy(c.move.x, c.move.y, c.move.z);
        EXPECT_TRUE(nearlyEqual(cam.getPosition(), c.expected, 1e-6f))
            << c.name << cam.getPosition();
        // This element is minus the eye's distance along the z axis, so it matches only if the
        // matrix was rebuilt after the move.
        EXPECT_NEAR(cam.getViewMatrix().m43, -D3DXVec3Dot(&cam.getZAxis(), &c.expected), 1e-6f)
            << "rebuilt";
    }
}

TEST(CameraMoveBy, OrbitNeitherMovesNorRebuilds) {
    Camera cam = cameraIn(CameraBehavior::Orbit);
    cam.setOrbitOffsetDistance(3); // a rebuild would move the eye to distance 3
    const Vector3 eye = cam.getPosition();
    cam.moveBy(1, 1, 1);
    // With a speed set, applyMotion would have something to displace outside Orbit, so an unmoved
    // eye is a real result.
    cam.setCurrentVelocity(1, 1, 1);
    cam.applyMotion({1, 1, 1}, 0.5f);
    EXPECT_EQ(cam.getPosition(), eye);
}

TEST(CameraClampToBounds, KeepsTheEyeInTheBoxOutsideOrbit) {
    struct Case {
        Vector3 eye, expected;
    };
    // The box runs from -4 to 4 in x and z and from 0.7 to 4 in y. Each axis is cut by itself, and
    // the last case shows that a point on the limits stays.
    const Case cases[] = {
        {{5, 0, -5}, {4, 0.7f, -4}},
        {{-9, 9, 9}, {-4, 4, 4}},
        {{1, 2, 3}, {1, 2, 3}},
        {{4, 0.7f, -4}, {4, 0.7f, -4}},
    };
    for (const CameraBehavior b :
         {CameraBehavior::FirstPerson, CameraBehavior::Spectator, CameraBehavior::Flight}) {
        for (const auto& c : cases) {
            Camera cam = cameraIn(b);
            cam.setPosition(c.eye.x, c.eye.y, c.eye.z);
            cam.clampToBounds();
            EXPECT_EQ(cam.getPosition(), c.expected) << b << c.eye;
            // The camera is not turned, so its z axis is the world's and the element is simply
            // minus the eye's z.
            EXPECT_EQ(cam.getViewMatrix().m43, -c.expected.z) << "rebuilt";
        }
    }
    Camera orbit = cameraIn(CameraBehavior::Orbit); // eye far outside the box
    const Vector3 eye = orbit.getPosition();
    // Makes sure the eye really is outside the box; an unchanged position would prove nothing
    // otherwise.
    ASSERT_LT(eye.z, -100);
    orbit.clampToBounds();
    EXPECT_EQ(orbit.getPosition(), eye);
}

// Builds an orbit around (0, 0.7, 0), the eye's place on entry. The distance is set first so that
// the entry uses it, and the pitch of 30 raises the eye above the target, so zooming acts along a
// slanted view.
Camera orbitAt(float distance) {
    Camera cam;
    cam.setPosition(0, 0.7f, 0);
    cam.setOrbitOffsetDistance(distance);
    cam.setBehavior(CameraBehavior::Orbit);
    cam.rotate(0, 30, 0);
    return cam;
}

TEST(CameraZoom, ChangesTheDistanceWithinTheLimits) {
    struct Case {
        float start;
        float amounts[2];
        float minimum, maximum;
        float expected;
    };
    // Both amounts are applied in turn: 2.55 - 1 = 1.55, and a second -1 would reach 0.55, so it
    // stops at 1.5. An amount of 0 still applies the limits, which is how 3 becomes 4.
    const Case cases[] = {
        {2.55f, {-1, 0}, 1.5f, 5, 1.55f},
        {2.55f, {-1, -1}, 1.5f, 5, 1.5f},
        {4.6f, {1, 0}, 1.5f, 5, 5},
        {3, {0, 0}, 1.5f, 5, 3},
        {3, {0, 0}, 4, 5, 4},
        {3, {0, 0}, 4, 2, 2}, // crossed: max wins
    };
    for (const auto& c : cases) {
        Camera cam = orbitAt(c.start);
        const Vector3 view = cam.getViewDirection();
        for (const float amount : c.amounts) {
            cam.zoom(amount, c.minimum, c.maximum);
        }
        EXPECT_NEAR(cam.getOrbitOffsetDistance(), c.expected, 1e-5f) << c.start;
        EXPECT_EQ(cam.getOrbitMinDistance(), c.minimum);
        EXPECT_EQ(cam.getOrbitMaxDistance(), c.maximum);
        EXPECT_TRUE(nearlyEqual(cam.getPosition(), cam.getTarget() - view * c.expected, 1e-5f))
            << c.start;
        EXPECT_TRUE(nearlyEqual(cam.getViewDirection(), view, 1e-6f)) << "zoom does not turn";
    }
}

TEST(CameraZoom, MeasuresTheDistanceFromTheEye) {
    // After a plain assignment of the distance the eye has not moved yet; zoom starts from where it
    // is.
    Camera cam = orbitAt(2);
    cam.setOrbitOffsetDistance(4);
    // The eye is still 2 away, so the result is 2 + 0.5 = 2.5; starting from the assigned distance
    // would give 4.5.
    cam.zoom(0.5f, 1, 10);
    EXPECT_NEAR(cam.getOrbitOffsetDistance(), 2.5f, 1e-5f);
}

TEST(CameraZoom, DoesNothingOutsideOrbit) {
    Camera cam = cameraIn(CameraBehavior::Flight);
    cam.setPosition(1, 2, 3);
    cam.zoom(-1, 1.5f, 5);
    EXPECT_EQ(cam.getPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(cam.getOrbitOffsetDistance(), defaultOrbitOffsetDistance);
}

} // namespace
