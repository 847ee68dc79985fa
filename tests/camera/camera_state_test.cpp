/*
 * Checks a camera's state after each operation: the construction values, aiming, the projection,
 * rebuilding the view, and levelling. Nearly every test builds its own Camera, drives it through
 * public setters, then compares the stored axes, orientation, pitch and matrices with hand-worked
 * values or with each other. The one exception reads the shared global camera without changing it.
 * The consistency rules that recur are unit axes at right angles, a unit orientation that matches
 * the view matrix, and a view-projection equal to view times projection. A tolerance of 0.0f marks
 * results that have to come out exactly.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "camera_test_support.h"

namespace {

// The values 0 to 3 are the valid behaviours. 4 is the first value past the end, while -1 and 1000
// stand for wild values, and these three must yield a name instead of reading outside a table. The
// size check holds the enum to four bytes.
TEST(CameraBehaviorName, NamesTheFourAndUnknown) {
    struct Case {
        int value;
        const char* name;
    };
    const Case cases[] = {{0, "First Person"}, {1, "Spectator"}, {2, "Flight"},    {3, "Orbit"},
                          {4, "Unknown"},      {-1, "Unknown"},  {1000, "Unknown"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(cameraBehaviorName(static_cast<CameraBehavior>(c.value)), c.name) << c.value;
    }
    static_assert(sizeof(CameraBehavior) == 4);
}

TEST(CameraConstants, DefaultOrbitDistances) {
    EXPECT_EQ(defaultOrbitMinDistance, 1.1f);
    EXPECT_EQ(defaultOrbitMaxDistance, 500.0f);
    EXPECT_EQ(defaultOrbitOffsetDistance, 125.825f);
}

// The global camera as the program finds it before start-up configures it.
TEST(CameraConstruction, GlobalCameraStartsFromTheConstructionValues) {
    // This reads the shared object, so it passes only while nothing in the same test program has
    // altered the global camera beforehand. A test that needs to change a camera should construct
    // a local one.
    const Camera& c = camera;
    const Matrix4 identity;
    EXPECT_EQ(c.getBehavior(), CameraBehavior::Flight);
    EXPECT_TRUE(nearlyEqual(c.getViewMatrix(), identity, 0.0f));
    EXPECT_TRUE(nearlyEqual(c.getProjectionMatrix(), identity, 0.0f));
    EXPECT_TRUE(nearlyEqual(c.getViewProjectionMatrix(), identity, 0.0f));
    EXPECT_EQ(c.getOrbitOffsetDistance(), 125.825f);
    EXPECT_EQ(c.getOrbitMinDistance(), 1.1f);
    EXPECT_EQ(c.getOrbitMaxDistance(), 500.0f);
    EXPECT_TRUE(c.isTargetYAxisOrbiting());
    EXPECT_EQ(c.getRotationSpeed(), 0.3f);
    EXPECT_EQ(c.getFieldOfView(), 90.0f);
    // The aspect ratio and the projection stay unset until setPerspective runs, which is why the
    // projection above is expected to be the identity although a field of view and clip distances
    // are already stored.
    EXPECT_EQ(c.getAspectRatio(), 0.0f);
    EXPECT_EQ(c.getNearDistance(), 0.1f);
    EXPECT_EQ(c.getFarDistance(), 1000.0f);
    EXPECT_EQ(c.getFirstPersonEyeHeight(), 0.0f);
    EXPECT_EQ(c.getAccumulatedPitch(), 0.0f);
    EXPECT_EQ(c.getPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(c.getTarget(), (Vector3{0, 0, 0}));
    EXPECT_EQ(c.getTargetYAxis(), (Vector3{0, 1, 0}));
    EXPECT_EQ(c.getXAxis(), (Vector3{1, 0, 0}));
    EXPECT_EQ(c.getYAxis(), (Vector3{0, 1, 0}));
    EXPECT_EQ(c.getZAxis(), (Vector3{0, 0, 1}));
    EXPECT_EQ(c.getViewDirection(), (Vector3{0, 0, 1}));
    EXPECT_EQ(c.getAcceleration(), (Vector3{0, 0, 0}));
    EXPECT_EQ(c.getCurrentVelocity(), (Vector3{0, 0, 0}));
    EXPECT_EQ(c.getMaxVelocity(), (Vector3{0, 0, 0}));
    EXPECT_EQ(c.getOrientation(), (Quaternion{0, 0, 0, 1}));
}

TEST(CameraLookAt, AlongWorldZGivesTheWorldFrame) {
    Camera c;
    // Looking along +z with +y up is the identity frame, so the axes, pitch and quaternion are
    // compared without any tolerance.
    c.lookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    EXPECT_TRUE(nearlyEqual(c.getViewMatrix(), Matrix4{}, 0.0f));
    EXPECT_EQ(c.getXAxis(), (Vector3{1, 0, 0}));
    EXPECT_EQ(c.getYAxis(), (Vector3{0, 1, 0}));
    EXPECT_EQ(c.getZAxis(), (Vector3{0, 0, 1}));
    EXPECT_EQ(c.getAccumulatedPitch(), 0.0f);
    EXPECT_EQ(c.getOrientation(), (Quaternion{0, 0, 0, 1}));
}

// The pitch is the elevation of the normalised view direction. From (2, 3, -1) to (2, 2, 0) the
// difference is (0, -1, 1), which normalises to (0, -0.7071, 0.7071) and gives -45 degrees. The
// last case tilts only the up vector, so it must roll the camera without changing pitch or view.
TEST(CameraLookAt, BuildsAxesTranslationPitchAndOrientation) {
    struct Case {
        const char* name;
        Vector3 eye, target, up;
        float pitch;
        Vector3 view;
    };
    const float h = 0.70710678f;
    const Case cases[] = {
        {"45 up", {0, 0, 0}, {0, 1, 1}, {0, 1, 0}, 45, {0, h, h}},
        {"45 down from afar", {2, 3, -1}, {2, 2, 0}, {0, 1, 0}, -45, {0, -h, h}},
        {"level towards -x", {1, 1, 1}, {-4, 1, 1}, {0, 1, 0}, 0, {-1, 0, 0}},
        {"rolled up vector", {0, 0, 0}, {0, 0, 5}, {1, 1, 0}, 0, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        Camera cam;
        // The projection is set before aiming, so the combined matrix checked at the end is right
        // only if lookAt itself refreshes it.
        cam.setPerspective(90, 1.5f, 0.1f, 100);
        cam.lookAt(c.eye, c.target, c.up);
        EXPECT_EQ(cam.getPosition(), c.eye) << c.name;
        EXPECT_EQ(cam.getTarget(), c.target) << c.name;
        EXPECT_NEAR(cam.getAccumulatedPitch(), c.pitch, 1e-4f) << c.name;
        EXPECT_TRUE(nearlyEqual(cam.getViewDirection(), c.view, 1e-6f))
            << c.name << cam.getViewDirection();
        EXPECT_EQ(cam.getViewDirection(), cam.getZAxis());
        // The eye maps to the view-space origin and the target onto +z.
        Vector3 eyeInView, targetInView;
        D3DXVec3TransformCoord(&eyeInView, &c.eye, &cam.getViewMatrix());
        D3DXVec3TransformCoord(&targetInView, &c.target, &cam.getViewMatrix());
        EXPECT_TRUE(nearlyEqual(eyeInView, Vector3{0, 0, 0}, 1e-5f)) << c.name << eyeInView;
        EXPECT_NEAR(targetInView.x, 0, 1e-5f) << c.name;
        EXPECT_NEAR(targetInView.y, 0, 1e-5f) << c.name;
        EXPECT_GT(targetInView.z, 0) << c.name;
        // The camera's up axis leans towards the given up vector.
        EXPECT_GT(D3DXVec3Dot(&cam.getYAxis(), &c.up), 0) << c.name;
        // A matrix made from a quaternion has no translation. The view's fourth row is copied in
        // so that the whole matrices can be compared, which leaves the rotation part as the real
        // check that orientation and view agree.
        Matrix4 fromOrientation;
        D3DXMatrixRotationQuaternion(&fromOrientation, &cam.getOrientation());
        fromOrientation.m41 = cam.getViewMatrix().m41;
        fromOrientation.m42 = cam.getViewMatrix().m42;
        fromOrientation.m43 = cam.getViewMatrix().m43;
        EXPECT_TRUE(nearlyEqual(fromOrientation, cam.getViewMatrix(), 1e-5f)) << c.name;
        Matrix4 vp;
        D3DXMatrixMultiply(&vp, &cam.getViewMatrix(), &cam.getProjectionMatrix());
        EXPECT_TRUE(nearlyEqual(vp, cam.getViewProjectionMatrix(), 0.0f)) << c.name;
    }
}

// The arguments may be the camera's own fields, in any role: looking back from
// the target at the eye swaps the two.
TEST(CameraLookAt, ArgumentsMayBeTheCamerasOwnFields) {
    Camera c;
    c.lookAt({1, 2, 3}, {1, 2, 5}, {0, 1, 0});
    // If lookAt stored the new position before reading a target that refers to that same field,
    // both would become (1, 2, 5) and the view direction would vanish. The expected x axis follows
    // from up cross view: (0, 1, 0) x (0, 0, -1) = (-1, 0, 0).
    c.lookAt(c.getTarget(), c.getPosition(), c.getYAxis());
    EXPECT_EQ(c.getPosition(), (Vector3{1, 2, 5}));
    EXPECT_EQ(c.getTarget(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(nearlyEqual(c.getViewDirection(), Vector3{0, 0, -1}, 1e-6f))
        << c.getViewDirection();
    EXPECT_TRUE(nearlyEqual(c.getXAxis(), Vector3{-1, 0, 0}, 1e-6f)) << c.getXAxis();

    // Eye and target both from the fields in their own roles: nothing moves.
    const Vector3 view = c.getViewDirection();
    c.lookAt(c.getPosition(), c.getTarget(), c.getYAxis());
    EXPECT_EQ(c.getPosition(), (Vector3{1, 2, 5}));
    EXPECT_TRUE(nearlyEqual(c.getViewDirection(), view, 0.0f));
}

// Up parallel to the view, or an eye on its target, define no frame; the
// camera keeps a sound one instead of trapping or filling itself with NaN.
TEST(CameraLookAt, DegenerateArgumentsKeepASoundFrame) {
    struct Case {
        const char* name;
        Vector3 eye, target, up;
    };
    // In the first three cases up cross view is zero, for instance (2, 4, 6) is twice (1, 2, 3). A
    // zero up vector gives the same result, and an eye on its target leaves no view direction at
    // all. Normalising any of these would divide by zero.
    const Case cases[] = {
        {"looking straight up", {0, 1, 0}, {0, 5, 0}, {0, 1, 0}},
        {"looking straight down", {0, 1, 0}, {0, -5, 0}, {0, 1, 0}},
        {"up along the view", {0, 0, 0}, {1, 2, 3}, {2, 4, 6}},
        {"zero up", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}},
        {"eye on target", {1, 1, 1}, {1, 1, 1}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        Camera cam;
        // Starting from a turned camera means the frame is not the identity when the degenerate
        // call arrives. The test asks only for a sound frame afterwards, not for a particular one.
        cam.rotate(30, 20, 10);
        cam.lookAt(c.eye, c.target, c.up);
        const Vector3 x = cam.getXAxis(), y = cam.getYAxis(), z = cam.getZAxis();
        EXPECT_NEAR(D3DXVec3Length(&x), 1, 1e-5f) << c.name;
        EXPECT_NEAR(D3DXVec3Length(&y), 1, 1e-5f) << c.name;
        EXPECT_NEAR(D3DXVec3Length(&z), 1, 1e-5f) << c.name;
        EXPECT_NEAR(D3DXVec3Dot(&x, &y), 0, 1e-5f) << c.name;
        EXPECT_NEAR(D3DXVec3Dot(&x, &z), 0, 1e-5f) << c.name;
        EXPECT_NEAR(D3DXQuaternionLength(&cam.getOrientation()), 1, 1e-5f) << c.name;
        EXPECT_TRUE(std::isfinite(cam.getAccumulatedPitch())) << c.name;
        EXPECT_TRUE(isFinite(cam.getViewProjectionMatrix())) << c.name;
    }
}

// The x scale is 1 / tan(fov / 2) and the y scale is that times the aspect ratio. For 60 degrees
// at 16:9 this gives 1.7320508 and 3.0792014. Depth uses far / (far - near) = 11 / 10 = 1.1 and
// minus near times that, -1.1.
TEST(CameraSetPerspective, HorizontalFieldOfViewIsTheGivenAngle) {
    struct Case {
        float fov, aspect, nearClip, farClip;
        float xScale, yScale, m33, m43;
    };
    const Case cases[] = {
        {90, 1, 0.1f, 100, 1, 1, 1.001001f, -0.1001001f},
        {90, 2, 0.1f, 100, 1, 2, 1.001001f, -0.1001001f},
        {60, 16.0f / 9, 1, 11, 1.7320508f, 3.0792014f, 1.1f, -1.1f},
    };
    for (const auto& c : cases) {
        Camera cam;
        // Aiming first gives the view a rotation and a translation, so the product check below
        // would notice a setPerspective that left the combined matrix stale.
        cam.lookAt({1, 2, 3}, {2, 2, 4}, {0, 1, 0});
        cam.setPerspective(c.fov, c.aspect, c.nearClip, c.farClip);
        const Matrix4& p = cam.getProjectionMatrix();
        const Matrix4 expected{c.xScale, 0, 0,     0, 0, c.yScale, 0,     0,
                               0,        0, c.m33, 1, 0, 0,        c.m43, 0};
        EXPECT_TRUE(nearlyEqual(p, expected, 2e-6f)) << c.fov << " " << c.aspect;
        EXPECT_EQ(cam.getFieldOfView(), c.fov);
        EXPECT_EQ(cam.getAspectRatio(), c.aspect);
        EXPECT_EQ(cam.getNearDistance(), c.nearClip);
        EXPECT_EQ(cam.getFarDistance(), c.farClip);
        Matrix4 vp;
        D3DXMatrixMultiply(&vp, &cam.getViewMatrix(), &p);
        EXPECT_TRUE(nearlyEqual(vp, cam.getViewProjectionMatrix(), 0.0f));
    }
    // Aspect 2: a vertical field of view of 53.13 degrees.
    Camera wide;
    wide.setPerspective(90, 2, 0.1f, 100);
    // With aspect 2 the y scale is 2, so half the vertical angle is atan(1 / 2) = 26.57 degrees.
    // The factor 57.29578 turns radians into degrees.
    EXPECT_NEAR(2 * std::atan(1 / wide.getProjectionMatrix().m22) * 57.29578f, 53.13f, 0.01f);
}

TEST(CameraRebuildView, OrbitPlacesTheEyeBehindTheTarget) {
    Camera c;
    // The position has to be set before the switch to Orbit, because the switch takes it as the
    // target. The eye then sits at target minus z axis times distance: (0, 0.7, 0) - (0, 0, 1) *
    // 2.55.
    c.setPosition(0, 0.7f, 0);
    c.setOrbitOffsetDistance(2.55f);
    c.setBehavior(CameraBehavior::Orbit); // target (0, 0.7, 0), identity orientation
    c.setPosition(9, 9, 9);               // the Orbit rebuild puts it back on the view axis
    EXPECT_TRUE(nearlyEqual(c.getPosition(), Vector3{0, 0.7f, -2.55f}, 1e-6f)) << c.getPosition();
    EXPECT_TRUE(nearlyEqual(c.getViewMatrix().m43, 2.55f, 1e-6f));
}

TEST(CameraRebuildView, NormalisesTheOrientationAndPlacesTheTranslation) {
    Camera c;
    c.setPosition(1, 2, 3);
    const Matrix4& v = c.getViewMatrix();
    // With an identity orientation the translation row is simply the negated eye position. Once
    // the camera is turned, each entry is minus the dot product of an axis with the eye.
    EXPECT_EQ(v.m41, -1.0f);
    EXPECT_EQ(v.m42, -2.0f);
    EXPECT_EQ(v.m43, -3.0f);
    c.lookAt({0, 0, 0}, {1, 1, 1}, {0, 1, 0});
    c.rebuildView();
    EXPECT_NEAR(D3DXQuaternionLength(&c.getOrientation()), 1, 1e-6f);
}

TEST(CameraLevel, OutsideOrbitRemovesRollAndKeepsTheView) {
    for (const CameraBehavior b :
         {CameraBehavior::Flight, CameraBehavior::Spectator, CameraBehavior::FirstPerson}) {
        Camera c = cameraIn(b);
        c.lookAt({1, 2, 3}, {2, 2.5f, 5}, {1, 1, 0.3f}); // aimed with a rolled up vector
        const Vector3 view = c.getViewDirection();
        // Levelling proves nothing on a camera that is already level, so the test stops unless the
        // right axis is clearly tilted. Here its y component is about -0.66.
        ASSERT_GT(std::fabs(c.getXAxis().y), 0.1f) << b;
        c.levelCamera();
        EXPECT_TRUE(nearlyEqual(c.getViewDirection(), view, 1e-6f)) << b;
        EXPECT_NEAR(c.getXAxis().y, 0, 1e-7f) << b;
        EXPECT_GT(c.getYAxis().y, 0) << b;
        EXPECT_NEAR(c.getAccumulatedPitch(), std::asin(view.y) * 57.29578f, 1e-4f) << b;
        EXPECT_EQ(c.getPosition(), (Vector3{1, 2, 3})) << b;
        // Levelling outside Orbit leaves the target one unit ahead of the eye. The target given to
        // lookAt was about 2.29 units away, so its distance is not kept, only its direction.
        EXPECT_TRUE(nearlyEqual(c.getTarget(), Vector3{1, 2, 3} + view, 1e-6f)) << b;
    }
}

TEST(CameraLevel, OrbitRealignsWithTheTargetYAxisAndKeepsTheDistance) {
    Camera c;
    c.setOrbitOffsetDistance(3);
    c.setBehavior(CameraBehavior::Orbit); // targetYAxis (0, 1, 0)
    c.setTargetYAxisOrbiting(false);
    // The three-angle turn gives the camera roll to remove. The target's up axis is (0, 1, 0), so
    // a levelled right axis has no y component, and the eye must still lie 3 units behind the
    // target along the new z axis.
    c.rotate(20, 35, 50);
    c.levelCamera();
    const Vector3 offset = c.getPosition() - c.getTarget();
    EXPECT_NEAR(D3DXVec3Length(&offset), 3, 1e-5f);
    EXPECT_NEAR(c.getXAxis().y, 0, 1e-6f);
    EXPECT_TRUE(nearlyEqual(c.getPosition(), c.getTarget() - c.getZAxis() * 3.0f, 1e-5f));
}

// Levelling when the view is exactly vertical (First Person pitched to the
// limit) must not trap and keeps a usable camera facing the same way.
TEST(CameraLevel, StraightUpOrDownKeepsASoundFrame) {
    // The 200 degree cases ask for more than the limit and must end vertical just as the 90 degree
    // ones do. There the world up axis and the view are parallel, so their cross product cannot
    // supply a right axis.
    for (const float pitch : {-90.0f, 90.0f, -200.0f, 200.0f}) {
        Camera c = cameraIn(CameraBehavior::FirstPerson);
        c.rotate(37, 0, 0);
        c.rotate(0, pitch, 0);
        // The heading cannot be read from a vertical view direction, so the right axis from before
        // levelling is kept as the witness that the camera still faces the same way.
        const Vector3 right = c.getXAxis();
        c.levelCamera();
        EXPECT_NEAR(std::fabs(c.getViewDirection().y), 1, 1e-6f) << pitch;
        EXPECT_NEAR(std::fabs(c.getAccumulatedPitch()), 90, 0.1f) << pitch;
        EXPECT_TRUE(nearlyEqual(c.getXAxis(), right, 1e-3f)) << "heading kept " << pitch;
        EXPECT_TRUE(isFinite(c.getViewProjectionMatrix())) << pitch;
        // A further turn after levelling shows that the frame can still be used, since a NaN or a
        // quaternion that is not of unit length would carry on into later rotations.
        c.rotate(10, -5, 0);
        EXPECT_TRUE(isFinite(c.getOrientation())) << pitch;
        EXPECT_NEAR(D3DXQuaternionLength(&c.getOrientation()), 1, 1e-6f) << pitch;
    }
}

} // namespace
