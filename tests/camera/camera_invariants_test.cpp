// Drives the camera through long seeded random sequences of every public
// operation and checks after each call the invariants every operation must
// leave behind.
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "camera_test_support.h"

namespace {

// Unit-scale quantities (axes, matrix elements of rotations) agree to this.
constexpr float unitTolerance = 1e-5f;

// Owns a camera and a seeded generator and applies one random operation per step. The standard
// leaves the distributions' results and the evaluation order of call arguments to the
// implementation, so a seed is sure to repeat a run only with the same compiler and library.
class CameraDriver {
  public:
    // Limits, distance and position come before the behaviour, so a start in Orbit is entered with
    // the distance 2.55 and a target at (0, 0.7, 0).
    explicit CameraDriver(std::uint32_t seed, CameraBehavior start) : rng_(seed) {
        cam.setPerspective(90, 16.0f / 9.0f, 0.1f, 100);
        cam.setAcceleration(8, 8, 8);
        cam.setMaxVelocity(1, 1, 1);
        cam.setOrbitMinDistance(1.5f);
        cam.setOrbitMaxDistance(5);
        cam.setOrbitOffsetDistance(2.55f);
        cam.setPosition(0, 0.7f, 0);
        cam.setBehavior(start);
    }

    // One random operation; returns its name for the failure message.
    const char* step() {
        // pick(22) yields 0 to 21, and 21 falls to the default. The number of case labels is an
        // operation's weight: small turns take 4 draws in 22.
        switch (pick(22)) {
        case 0:
        case 1:
        case 2:
        case 3:
            cam.rotate(smallAngle(), smallAngle(), smallAngle());
            return "rotate";
        case 4:
            cam.rotate(largeAngle(), largeAngle(), largeAngle());
            return "rotate large";
        case 5:
            // Each angle is exactly 0 half the time, so turns about one axis and turns by nothing
            // both occur.
            cam.rotate(pick(2) ? 0.0f : smallAngle(), pick(2) ? 0.0f : smallAngle(), 0);
            return "rotate with zeros";
        case 6:
            // A switch is drawn on about one step in 22 x 8 = 176, or some 170 times in 30,000
            // steps. That leaves long stretches in one behaviour, and one draw in four picks the
            // current behaviour again.
            if (pick(8) == 0) {
                cam.setBehavior(static_cast<CameraBehavior>(pick(4)));
                return "setBehavior";
            }
            // From level, 95 degrees overshoots the vertical by 5, so the turn has to be cut at
            // 90.
            cam.rotate(0, pick(2) ? 95.0f : -95.0f, 0); // to the First Person limit
            return "rotate to vertical";
        case 7:
        case 8:
            cam.applyMotion(direction(), elapsed());
            return "applyMotion";
        case 9:
            cam.accelerate(direction(), elapsed());
            return "accelerate";
        case 10:
            cam.moveBy(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2));
            return "moveBy";
        case 11:
            // zoom stores the limits it is given; handing back the camera's own keeps them at 1.5
            // and 5 for the whole run.
            cam.zoom(pick(2) ? 1.0f : -1.0f, cam.getOrbitMinDistance(), cam.getOrbitMaxDistance());
            return "zoom";
        case 12:
        case 13:
            cam.clampToBounds();
            // brokenInvariant compares this text to decide whether to check the box, so the two
            // strings must stay the same.
            return "clampToBounds";
        case 14:
            cam.levelCamera();
            return "levelCamera";
        case 15:
            return aim();
        case 16:
            cam.setPerspective(uniform(30, 120), uniform(0.5f, 3), uniform(0.05f, 1),
                               uniform(50, 1000));
            return "setPerspective";
        case 17:
            cam.setPosition(uniform(-6, 6), uniform(-6, 6), uniform(-6, 6));
            return "setPosition";
        case 18:
            // One time in four the z speed is exactly 0, which random reals would hardly ever
            // produce.
            cam.setCurrentVelocity(uniform(-1, 1), uniform(-1, 1), pick(4) ? uniform(-1, 1) : 0.0f);
            return "setCurrentVelocity";
        case 19:
            cam.setTargetYAxisOrbiting(pick(2) == 0);
            return "setTargetYAxisOrbiting";
        case 20:
            // A plain assignment; in Orbit the eye follows at the next rebuild.
            cam.setOrbitOffsetDistance(uniform(1.5f, 5));
            // The setter leaves the eye where it was, so without this rebuild the check of the
            // Orbit eye would fail after this step.
            cam.rebuildView();
            return "setOrbitOffsetDistance + rebuildView";
        default:
            cam.rebuildView();
            return "rebuildView";
        }
    }

    // Public so that the test can inspect the state after each step.
    Camera cam;

  private:
    // Aims the camera, sometimes with an up vector along the view. In Orbit the
    // eye is put at the orbit distance, as the eye always lies there.
    const char* aim() {
        Vector3 target{uniform(-3, 3), uniform(0, 3), uniform(-3, 3)};
        Vector3 dir = randomUnit();
        // One time in five up is parallel to the view. Their cross product is then zero or nearly
        // so, and lookAt must still produce finite, orthogonal axes.
        Vector3 up = pick(5) == 0 ? dir * (pick(2) ? 1.0f : -1.0f) : randomUnit();
        // One time in six the view is exactly vertical with the world's y axis as up, the same
        // degenerate case along a main axis.
        if (pick(6) == 0) {
            dir = {0, pick(2) ? 1.0f : -1.0f, 0};
            up = worldYAxis;
        }
        const float distance =
            cam.getBehavior() == CameraBehavior::Orbit ? cam.getOrbitOffsetDistance() : 1.5f;
        // The eye is placed back along the view: target (0, 1, 0), dir (0, 0, 1) and distance 2.55
        // give the eye (0, 1, -2.55).
        cam.lookAt(target - dir * distance, target, up);
        return "lookAt";
    }

    // The distribution includes both ends, hence n - 1: pick(4) gives 0 to 3. n must be at least
    // 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng_);
    }
    float smallAngle() { return uniform(-8, 8); }
    float largeAngle() { return uniform(-300, 300); }
    // One step in ten has no elapsed time, so motion over a zero interval is covered too.
    float elapsed() { return pick(10) == 0 ? 0.0f : uniform(0.001f, 0.1f); }
    Vector3 direction() {
        return {static_cast<float>(pick(3) - 1), static_cast<float>(pick(3) - 1),
                static_cast<float>(pick(3) - 1)};
    }
    Vector3 randomUnit() {
        Vector3 v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        // A vector shorter than 0.1 (squared, 0.01) is replaced, so that normalising never divides
        // by a length at or near zero.
        if (D3DXVec3LengthSq(&v) < 0.01f) {
            v = {0, 0, 1};
        }
        D3DXVec3Normalize(&v, &v);
        return v;
    }

    std::mt19937 rng_;
};

bool allFinite(const Camera& c) {
    const Vector3 vectors[] = {c.getPosition(),      c.getTarget(),       c.getTargetYAxis(),
                               c.getXAxis(),         c.getYAxis(),        c.getZAxis(),
                               c.getViewDirection(), c.getAcceleration(), c.getCurrentVelocity(),
                               c.getMaxVelocity()};
    for (const auto& v : vectors) {
        if (!isFinite(v)) {
            return false;
        }
    }
    const float scalars[] = {c.getAccumulatedPitch(), c.getOrbitOffsetDistance(),
                             c.getFirstPersonEyeHeight(), c.getRotationSpeed()};
    for (const float s : scalars) {
        if (!std::isfinite(s)) {
            return false;
        }
    }
    return isFinite(c.getOrientation()) && isFinite(c.getViewMatrix()) &&
           isFinite(c.getProjectionMatrix()) && isFinite(c.getViewProjectionMatrix());
}

// Returns an empty string when every invariant holds, else what broke.
std::string brokenInvariant(const Camera& c, const char* operation) {
    // Comes first because comparisons with NaN are false: a NaN pitch would slip through a test
    // such as fabs(pitch) > 90.
    if (!allFinite(c)) {
        return "NaN or infinity";
    }
    const Matrix4& v = c.getViewMatrix();
    const Vector3 x = c.getXAxis(), y = c.getYAxis(), z = c.getZAxis();
    // Compared exactly, here and for the columns below, because these are meant to be the same
    // numbers, not recomputed ones.
    if (!(c.getViewDirection() == z)) {
        return "viewDirection != zAxis";
    }
    if (!(x == Vector3{v.m11, v.m21, v.m31}) || !(y == Vector3{v.m12, v.m22, v.m32}) ||
        !(z == Vector3{v.m13, v.m23, v.m33})) {
        return "axes are not the view matrix's columns";
    }
    if (v.m14 != 0 || v.m24 != 0 || v.m34 != 0 || v.m44 != 1) {
        return "view matrix column 4";
    }
    const float lengths[] = {D3DXVec3Length(&x), D3DXVec3Length(&y), D3DXVec3Length(&z)};
    for (const float l : lengths) {
        if (!nearlyEqual(l, 1, unitTolerance)) {
            return "axis not unit length";
        }
    }
    if (!nearlyEqual(D3DXVec3Dot(&x, &y), 0, unitTolerance) ||
        !nearlyEqual(D3DXVec3Dot(&y, &z), 0, unitTolerance) ||
        !nearlyEqual(D3DXVec3Dot(&x, &z), 0, unitTolerance)) {
        return "axes not orthogonal";
    }
    // Lengths and dot products cannot see a mirrored set of axes; the cross product can, as it
    // would come out as -z.
    Vector3 handedness;
    D3DXVec3Cross(&handedness, &x, &y);
    if (!nearlyEqual(handedness, z, unitTolerance)) {
        return "x cross y != z";
    }
    if (!nearlyEqual(D3DXQuaternionLength(&c.getOrientation()), 1, unitTolerance)) {
        return "orientation not unit length";
    }
    Matrix4 rotation;
    D3DXMatrixRotationQuaternion(&rotation, &c.getOrientation());
    // The translation is copied over so that the whole-matrix comparison judges only the rotation.
    rotation.m41 = v.m41;
    rotation.m42 = v.m42;
    rotation.m43 = v.m43;
    if (!nearlyEqual(rotation, v, unitTolerance)) {
        return "orientation's matrix != view rotation";
    }
    const Vector3& eye = c.getPosition();
    // Rounding error grows with the distance from the origin, so the tolerance grows too: an eye 9
    // units out is allowed 1e-4 instead of 1e-5.
    const float scale = 1 + D3DXVec3Length(&eye);
    if (!nearlyEqual(
            Vector3{v.m41, v.m42, v.m43},
            Vector3{-D3DXVec3Dot(&x, &eye), -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye)},
            unitTolerance * scale)) {
        return "view translation";
    }
    Matrix4 viewProjection;
    D3DXMatrixMultiply(&viewProjection, &v, &c.getProjectionMatrix());
    // Repeating the same product on the same inputs should give the same result, so the tolerance
    // is 0.
    if (!nearlyEqual(viewProjection, c.getViewProjectionMatrix(), 0.0f)) {
        return "viewProjection != view x projection";
    }
    const CameraBehavior b = c.getBehavior();
    if (b == CameraBehavior::Orbit) {
        const Vector3 expected = c.getTarget() - z * c.getOrbitOffsetDistance();
        if (!nearlyEqual(eye, expected, unitTolerance * (scale + c.getOrbitOffsetDistance()))) {
            return "Orbit eye not behind the target";
        }
    } else if (std::string(operation) == "clampToBounds") {
        // Checked only straight after the clamp, since other operations may leave the box:
        // setPosition draws up to 6, past the upper limit of 4. Orbit is left out because clamping
        // does nothing there.
        if (eye.x < cameraBoundsMin.x || eye.y < cameraBoundsMin.y || eye.z < cameraBoundsMin.z ||
            eye.x > cameraBoundsMax.x || eye.y > cameraBoundsMax.y || eye.z > cameraBoundsMax.z) {
            return "eye outside the bounds box";
        }
    }
    const float pitch = c.getAccumulatedPitch();
    // Exactly 90 is allowed, being the limit where the turn stops.
    if ((b == CameraBehavior::FirstPerson || b == CameraBehavior::Spectator) &&
        std::fabs(pitch) > 90) {
        return "First Person pitch past the limit";
    }
    // Exactly 360 is allowed, as the tracker wraps only beyond it.
    if (b == CameraBehavior::Flight && std::fabs(pitch) > 360) {
        return "Flight pitch not wrapped";
    }
    return {};
}

struct Sequence {
    std::uint32_t seed;
    CameraBehavior start;
};

class CameraInvariants : public testing::TestWithParam<Sequence> {};

TEST_P(CameraInvariants, HoldAfterEveryOperation) {
    constexpr int operations = 30000; // 4 sequences: 120,000 in all
    CameraDriver driver(GetParam().seed, GetParam().start);
    // Indexed by the behaviour's numeric value, which relies on the four values being 0 to 3.
    int perBehavior[4] = {};
    for (int i = 0; i < operations; ++i) {
        const char* operation = driver.step();
        ++perBehavior[static_cast<int>(driver.cam.getBehavior())];
        const std::string broken = brokenInvariant(driver.cam, operation);
        // Stops at the first failure, since later steps would start from a state that is already
        // broken.
        ASSERT_TRUE(broken.empty()) << broken << " after " << operation << " (step " << i << ", "
                                    << driver.cam.getBehavior() << ")";
    }
    for (int b = 0; b < 4; ++b) {
        // Each behaviour needs more than 30,000 / 20 = 1,500 steps; otherwise a run could pass
        // while hardly testing one of them.
        EXPECT_GT(perBehavior[b], operations / 20)
            << "too little time in " << static_cast<CameraBehavior>(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, CameraInvariants,
                         testing::Values(Sequence{1, CameraBehavior::FirstPerson},
                                         Sequence{2, CameraBehavior::Spectator},
                                         Sequence{3, CameraBehavior::Flight},
                                         Sequence{4, CameraBehavior::Orbit}),
                         [](const testing::TestParamInfo<Sequence>& info) {
                             // Names the cases seed1 to seed4, so one sequence can be picked with
                             // a test filter. The names must stay unique, and so must the seeds.
                             return std::string("seed") + std::to_string(info.param.seed);
                         });

} // namespace
