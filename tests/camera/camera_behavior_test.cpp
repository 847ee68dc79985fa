/*
 * Checks what switching between the camera's behaviours does to the eye, the view, the roll, the
 * pitch tracker and the orbit distance. A shared builder walks a camera through several behaviours
 * first, so that a remembered eye height and, for Orbit, a saved earlier state exist before the
 * switch under test. Each test then reads the state before and after the switch and compares the
 * two, exactly where nothing may be recomputed and mostly within a small tolerance where the view
 * is rebuilt.
 */
#include <gtest/gtest.h>

#include "camera_test_support.h"

namespace {

// Differs from the height 2 that preparedIn uses elsewhere, so a restored height can be told from
// one that was simply kept.
constexpr float eyeHeightInFirstPerson = 1.5f;
constexpr float orbitDistance = 2.5f;

// A camera in the given behaviour, at eye (1, 2, 3), turned and, where the
// behaviour allows it, rolled, with firstPersonEyeHeight already set to 1.5.
Camera preparedIn(CameraBehavior behavior) {
    // The order of calls matters here. The distance is set before Orbit is entered because the
    // setter alone does not move the eye, and the height is recorded before the final position and
    // turn are given.
    Camera c;
    c.setOrbitOffsetDistance(orbitDistance);
    c.setBehavior(CameraBehavior::FirstPerson);
    c.setPosition(1, eyeHeightInFirstPerson, 3);
    c.setBehavior(CameraBehavior::Orbit); // remembers the height 1.5
    c.setBehavior(CameraBehavior::Flight);
    c.setPosition(1, 2, 3);
    c.rotate(20, 15, 25);
    // Passing through Spectator takes out the roll of 25 that Flight allowed. A First Person
    // camera then ends at height 1.5, not 2, because entering that behaviour puts the eye at the
    // remembered height.
    if (behavior == CameraBehavior::FirstPerson || behavior == CameraBehavior::Spectator) {
        c.setBehavior(CameraBehavior::Spectator);
        c.setPosition(1, 2, 3);
    }
    c.setBehavior(behavior);
    if (behavior == CameraBehavior::Orbit) {
        // Roll acts in Orbit only with this switched off. The extra turn makes the orbiting view
        // differ from the saved Flight view, so a test can tell which of the two a switch
        // restored.
        c.setTargetYAxisOrbiting(false);
        c.rotate(10, -20, 30);
    }
    return c;
}

// What a switch is expected to leave: the state it starts from (or the state
// saved when Orbit was entered), levelled or not, with the eye height set or not.
struct Transition {
    CameraBehavior from, to;
    bool levelled;
    bool firstPersonHeight;
};

TEST(CameraSetBehavior, EveryTransitionOfTheTable) {
    using B = CameraBehavior;
    // clang-format off
    const Transition cases[] = {
        {B::FirstPerson, B::Spectator, true, false},
        {B::FirstPerson, B::Flight, false, false},
        {B::Spectator, B::FirstPerson, true, true},
        {B::Spectator, B::Flight, false, false},
        {B::Flight, B::FirstPerson, true, true},
        {B::Flight, B::Spectator, true, false},
        {B::Orbit, B::FirstPerson, true, true},
        {B::Orbit, B::Spectator, true, false},
        {B::Orbit, B::Flight, false, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        Camera cam = preparedIn(c.from);
        ASSERT_EQ(cam.getBehavior(), c.from);
        // Leaving Orbit starts from the state saved when it was entered.
        Camera reference = cam;
        // preparedIn makes the same calls for Flight as for Orbit up to the entry into Orbit, so
        // this camera equals the state saved at that moment.
        if (c.from == B::Orbit) {
            reference = preparedIn(B::Flight);
        }
        const Vector3 eye = reference.getPosition();
        const Vector3 view = reference.getViewDirection();

        cam.setBehavior(c.to);
        EXPECT_EQ(cam.getBehavior(), c.to);
        // Only the height may change: entering First Person from (1, 2, 3) is expected to give (1,
        // 1.5, 3).
        const Vector3 expectedEye{eye.x, c.firstPersonHeight ? eyeHeightInFirstPerson : eye.y,
                                  eye.z};
        EXPECT_TRUE(nearlyEqual(cam.getPosition(), expectedEye, 1e-5f))
            << c.from << " -> " << c.to << ": " << cam.getPosition();
        EXPECT_TRUE(nearlyEqual(cam.getViewDirection(), view, 1e-5f)) << c.from << " -> " << c.to;
        // A horizontal x axis means no roll. Where no levelling is expected, the x axis must match
        // the reference instead, roll included.
        if (c.levelled) {
            EXPECT_NEAR(cam.getXAxis().y, 0, 1e-6f) << c.from << " -> " << c.to;
        } else {
            EXPECT_TRUE(nearlyEqual(cam.getXAxis(), reference.getXAxis(), 1e-5f))
                << c.from << " -> " << c.to;
        }
        if (c.to == B::Flight) {
            EXPECT_EQ(cam.getAccumulatedPitch(), reference.getAccumulatedPitch())
                << c.from << " -> " << c.to;
        }
    }
}

TEST(CameraSetBehavior, EnteringOrbitCirclesThePointTheEyeStoodOn) {
    for (const CameraBehavior from :
         {CameraBehavior::FirstPerson, CameraBehavior::Spectator, CameraBehavior::Flight}) {
        Camera cam = preparedIn(from);
        const Vector3 eye = cam.getPosition();
        const Vector3 view = cam.getViewDirection();
        // Read before the switch, because Orbit has to take over the up axis the camera had at
        // that moment, tilted or not.
        const Vector3 up = cam.getYAxis();
        const Vector3 right = cam.getXAxis();
        cam.setBehavior(CameraBehavior::Orbit);
        EXPECT_TRUE(nearlyEqual(cam.getTarget(), eye, 0.0f)) << from;
        EXPECT_TRUE(nearlyEqual(cam.getPosition(), eye - view * orbitDistance, 1e-5f)) << from;
        EXPECT_TRUE(nearlyEqual(cam.getViewDirection(), view, 1e-5f)) << from;
        EXPECT_TRUE(nearlyEqual(cam.getXAxis(), right, 1e-5f)) << "roll unchanged, " << from;
        EXPECT_TRUE(nearlyEqual(cam.getTargetYAxis(), up, 0.0f)) << from;
        EXPECT_EQ(cam.getOrbitOffsetDistance(), orbitDistance);
    }
}

TEST(CameraSetBehavior, FirstPersonToOrbitAndBackRestoresTheSavedState) {
    Camera cam = preparedIn(CameraBehavior::FirstPerson);
    cam.setPosition(-2, 1.25f, 0.5f);
    cam.rotate(33, -12, 0);
    const Quaternion orientation = cam.getOrientation();
    const float pitch = cam.getAccumulatedPitch();

    cam.setBehavior(CameraBehavior::Orbit);
    // The height is recorded on leaving First Person, so the later return can use 1.25 instead of
    // the earlier 1.5.
    EXPECT_EQ(cam.getFirstPersonEyeHeight(), 1.25f);
    // Turning and zooming in Orbit move the eye well away, so the checks below pass only if the
    // saved state comes back.
    cam.rotate(80, 40, 0);
    cam.zoom(1, 1.5f, 5);
    cam.setBehavior(CameraBehavior::FirstPerson);

    EXPECT_TRUE(nearlyEqual(cam.getPosition(), Vector3{-2, 1.25f, 0.5f}, 1e-6f))
        << cam.getPosition();
    EXPECT_TRUE(nearlyEqual(cam.getViewDirection(), viewDirectionOf(orientation), 1e-5f));
    EXPECT_NEAR(cam.getAccumulatedPitch(), pitch, 1e-3f);
}

TEST(CameraSetBehavior, FirstEntryIntoFirstPersonUsesHeightZero) {
    Camera cam;
    cam.setPosition(1, 2, 3);
    cam.setBehavior(CameraBehavior::FirstPerson);
    // No height has been recorded yet, so the eye drops from 2 to 0. That is below the box, and
    // clampToBounds lifts it to the lower limit of 0.7.
    EXPECT_EQ(cam.getPosition(), (Vector3{1, 0, 3}));
    cam.clampToBounds();
    EXPECT_EQ(cam.getPosition().y, 0.7f);
}

TEST(CameraSetBehavior, OrbitKeepsItsZoomedDistanceForTheNextEntry) {
    Camera cam = preparedIn(CameraBehavior::Flight);
    cam.setBehavior(CameraBehavior::Orbit);
    cam.zoom(1.5f, 1.5f, 5); // 2.5 -> 4
    cam.setBehavior(CameraBehavior::Flight);
    // Taken after the return to Flight, since the next entry into Orbit puts its target at this
    // eye and steps back 4 along this view.
    const Vector3 eye = cam.getPosition();
    const Vector3 view = cam.getViewDirection();
    cam.setBehavior(CameraBehavior::Orbit);
    EXPECT_TRUE(nearlyEqual(cam.getPosition(), eye - view * 4.0f, 1e-5f));
}

TEST(CameraSetBehavior, SwitchingToTheCurrentBehaviourChangesNothing) {
    for (const CameraBehavior b : {CameraBehavior::FirstPerson, CameraBehavior::Spectator,
                                   CameraBehavior::Flight, CameraBehavior::Orbit}) {
        Camera cam = preparedIn(b);
        // The tilted up vector gives a roll that levelling would remove, and the distance of 4 set
        // below would move the Orbit eye on a rebuild. Either side effect would therefore show in
        // the exact comparisons.
        cam.lookAt(cam.getPosition(), cam.getPosition() + Vector3{1, 2, 3},
                   {1, 1, 0});         // rolled, unnormalised
        cam.setOrbitOffsetDistance(4); // no rebuild yet
        const Camera before = cam;
        cam.setBehavior(b);
        EXPECT_EQ(cam.getOrientation(), before.getOrientation()) << "no rebuild, " << b;
        EXPECT_EQ(cam.getPosition(), before.getPosition()) << b;
        EXPECT_EQ(cam.getXAxis(), before.getXAxis()) << "no levelling, " << b;
        EXPECT_EQ(cam.getAccumulatedPitch(), before.getAccumulatedPitch()) << b;
    }
}

TEST(CameraSetBehavior, IgnoresValuesOutsideTheFour) {
    Camera cam = preparedIn(CameraBehavior::Flight);
    const Vector3 eye = cam.getPosition();
    cam.setBehavior(static_cast<CameraBehavior>(7));
    EXPECT_EQ(cam.getBehavior(), CameraBehavior::Flight);
    EXPECT_EQ(cam.getPosition(), eye);
}

} // namespace
