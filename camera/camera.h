#pragma once
// The one quaternion camera of the program: eye, orientation, the three axes,
// the view, projection and view-projection matrices, the four behaviours with
// the state they save around Orbit, per-axis movement with acceleration, Orbit
// zoom and the bounds box. Angles cross this interface in degrees; distances
// are world units, velocities units per second, times seconds.
//
// After every operation returns: viewDirection == zAxis; the axes are the
// columns of the view matrix's upper-left 3x3, which is the rotation matrix of
// the unit orientation; viewProjection == view x projection; in Orbit the eye
// is target - zAxis * orbitOffsetDistance. No operation allocates or fails.
#include <cstdint>

#include "platform/math/math_types.h"

// How the camera turns and moves.
enum class CameraBehavior : std::int32_t {
    FirstPerson =
        0, // heading about world Y, pitch held within +-90 degrees, horizontal forward motion
    Spectator = 1, // turns as FirstPerson, moves along the view direction
    Flight = 2,    // heading, pitch and roll about the camera's own axes
    Orbit = 3,     // circles the target; the wheel changes the distance
};

// "First Person", "Spectator", "Flight", "Orbit", and "Unknown" for any other value.
const char* cameraBehaviorName(CameraBehavior behavior);

// The pitch axis of the First Person, Spectator and target-Y-axis Orbit turns.
inline constexpr Vector3 worldXAxis{1.0f, 0.0f, 0.0f};
// The heading axis of First Person and Spectator, the up vector for levelling, the axis of up/down
// motion.
inline constexpr Vector3 worldYAxis{0.0f, 1.0f, 0.0f};
// Construction value of the smallest Orbit distance (world units).
inline constexpr float defaultOrbitMinDistance = 1.1f;
// Construction value of the largest Orbit distance (world units).
inline constexpr float defaultOrbitMaxDistance = 500.0f;
// Construction value of the Orbit distance, a quarter of the way from min to max in single
// precision: 125.825.
inline constexpr float defaultOrbitOffsetDistance =
    defaultOrbitMinDistance + (defaultOrbitMaxDistance - defaultOrbitMinDistance) * 0.25f;
// Lower corner of the box the eye stays in outside Orbit (world units).
inline constexpr Vector3 cameraBoundsMin{-4.0f, 0.7f, -4.0f};
// Upper corner of the box the eye stays in outside Orbit (world units).
inline constexpr Vector3 cameraBoundsMax{4.0f, 4.0f, 4.0f};

class Camera {
  public:
    // Behaviour Flight, eye at the origin, identity orientation and matrices.
    constexpr Camera() = default;

    // Places the eye, aims it at target with the given up vector and rebuilds all derived state.
    // The arguments may be the camera's own fields. Leaves behaviour and orbit distance alone.
    void lookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    // Builds the projection: horizontal field of view in degrees, width / height, near and far
    // distances.
    void setPerspective(float fieldOfViewDegrees, float aspectRatio, float nearDistance,
                        float farDistance);
    // Rebuilds axes, the Orbit eye, view and view-projection matrices from orientation and eye.
    void rebuildView();
    // Removes roll by re-aiming along the view direction (outside Orbit) or at the target (Orbit).
    void levelCamera();

    // Turns by heading (right positive), pitch (down positive) and roll (right side down positive),
    // degrees.
    void rotate(float headingDegrees, float pitchDegrees, float rollDegrees);
    // Switches behaviour, saving the state on entering Orbit and restoring it on leaving.
    void setBehavior(CameraBehavior newBehavior);

    // Moves the eye dx along xAxis, dy along world Y and dz forward (world units); nothing in
    // Orbit.
    void moveBy(float dx, float dy, float dz);
    // Displaces the eye by this frame's motion, then updates the velocity; direction per axis -1, 0
    // or +1.
    void applyMotion(const Vector3& direction, float elapsedSeconds);
    // Updates currentVelocity only: speeds up along held axes, slows to rest along the others.
    void accelerate(const Vector3& direction, float elapsedSeconds);
    // Orbit: changes the orbit distance by amount (world units) within [minimum, maximum] and moves
    // the eye.
    void zoom(float amount, float minimum, float maximum);
    // Outside Orbit: keeps the eye inside [cameraBoundsMin, cameraBoundsMax]; always rebuilds the
    // view.
    void clampToBounds();

    // Current behaviour.
    CameraBehavior getBehavior() const { return behavior_; }
    // Eye position, world units.
    const Vector3& getPosition() const { return eye_; }
    // Sets the eye (world units), then rebuildView.
    void setPosition(float x, float y, float z);
    // Per-axis velocity along the movement axes (x right, y up, z forward), units per second.
    const Vector3& getCurrentVelocity() const { return currentVelocity_; }
    // Sets the per-axis velocity, units per second.
    void setCurrentVelocity(float x, float y, float z) { currentVelocity_ = {x, y, z}; }
    // Per-axis acceleration, units per second squared.
    const Vector3& getAcceleration() const { return acceleration_; }
    // Sets the per-axis acceleration, units per second squared.
    void setAcceleration(float x, float y, float z) { acceleration_ = {x, y, z}; }
    // Per-axis velocity limit, units per second.
    const Vector3& getMaxVelocity() const { return maxVelocity_; }
    // Sets the per-axis velocity limit, units per second.
    void setMaxVelocity(float x, float y, float z) { maxVelocity_ = {x, y, z}; }
    // Multiplier the controller applies to mouse motion (degrees per mouse count).
    float getRotationSpeed() const { return rotationSpeed_; }
    // Sets the mouse motion multiplier (degrees per mouse count).
    void setRotationSpeed(float speed) { rotationSpeed_ = speed; }
    // True: Orbit turns about targetYAxis; false: free orbiting about the camera's own axes.
    bool isTargetYAxisOrbiting() const { return targetYAxisOrbiting_; }
    // Chooses the Orbit style; does not level the camera.
    void setTargetYAxisOrbiting(bool enabled) { targetYAxisOrbiting_ = enabled; }
    // Smallest Orbit distance, world units.
    float getOrbitMinDistance() const { return orbitMinDistance_; }
    // Largest Orbit distance, world units.
    float getOrbitMaxDistance() const { return orbitMaxDistance_; }
    // Distance from the Orbit target to the eye, world units.
    float getOrbitOffsetDistance() const { return orbitOffsetDistance_; }
    // Sets the smallest Orbit distance (world units); the eye is not moved.
    void setOrbitMinDistance(float distance) { orbitMinDistance_ = distance; }
    // Sets the largest Orbit distance (world units); the eye is not moved.
    void setOrbitMaxDistance(float distance) { orbitMaxDistance_ = distance; }
    // Sets the Orbit distance (world units); the eye moves at the next rebuildView.
    void setOrbitOffsetDistance(float distance) { orbitOffsetDistance_ = distance; }
    // Rotation from world space to view space.
    const Quaternion& getOrientation() const { return orientation_; }
    // Unit direction the camera looks in (a copy of zAxis).
    const Vector3& getViewDirection() const { return viewDirection_; }
    // The point the last lookAt aimed at; in Orbit the centre the eye circles.
    const Vector3& getTarget() const { return target_; }
    // Axis of target-Y-axis orbiting: the camera's up axis when Orbit was entered.
    const Vector3& getTargetYAxis() const { return targetYAxis_; }
    // Camera right axis in world space, unit length.
    const Vector3& getXAxis() const { return xAxis_; }
    // Camera up axis in world space, unit length.
    const Vector3& getYAxis() const { return yAxis_; }
    // Camera forward axis in world space, unit length.
    const Vector3& getZAxis() const { return zAxis_; }
    // Pitch tracker in degrees, positive when looking up.
    float getAccumulatedPitch() const { return accumulatedPitch_; }
    // Eye height (world units) applied on every entry into First Person.
    float getFirstPersonEyeHeight() const { return firstPersonEyeHeight_; }
    // Horizontal field of view last given to setPerspective, degrees.
    float getFieldOfView() const { return fieldOfView_; }
    // Width / height last given to setPerspective.
    float getAspectRatio() const { return aspectRatio_; }
    // Near clip distance last given to setPerspective, world units.
    float getNearDistance() const { return nearDistance_; }
    // Far clip distance last given to setPerspective, world units.
    float getFarDistance() const { return farDistance_; }
    // World-to-view transform.
    const Matrix4& getViewMatrix() const { return viewMatrix_; }
    // Perspective projection.
    const Matrix4& getProjectionMatrix() const { return projectionMatrix_; }
    // viewMatrix x projectionMatrix.
    const Matrix4& getViewProjectionMatrix() const { return viewProjectionMatrix_; }

  private:
    // First Person and Spectator turn: heading about world Y, pitch about the camera's x axis
    // (degrees, negated).
    void rotateFirstPerson(float headingDegrees, float pitchDegrees);
    // Flight turn: yaw, pitch and roll about the camera's own axes (degrees, heading and pitch
    // negated).
    void rotateFlight(float headingDegrees, float pitchDegrees, float rollDegrees);
    // Orbit turn about targetYAxis or the camera's own axes (degrees, heading and pitch negated).
    void rotateOrbit(float headingDegrees, float pitchDegrees, float rollDegrees);
    // Saves the state and re-aims so the current eye becomes the Orbit target.
    void enterOrbit();
    // Puts back eye, orientation and pitch saved when Orbit was entered.
    void restoreSavedState();
    // The x axis for lookAt: the part of candidate perpendicular to forward, normalised.
    Vector3 lookAtRightAxis(const Vector3& up, const Vector3& forward) const;

    CameraBehavior behavior_ = CameraBehavior::Flight;
    bool targetYAxisOrbiting_ = true;
    float accumulatedPitch_ = 0.0f;      // degrees
    float savedAccumulatedPitch_ = 0.0f; // degrees
    float rotationSpeed_ = 0.3f;
    float fieldOfView_ = 90.0f; // degrees, horizontal
    float aspectRatio_ = 0.0f;
    float nearDistance_ = 0.1f;
    float farDistance_ = 1000.0f;
    float orbitMinDistance_ = defaultOrbitMinDistance;
    float orbitMaxDistance_ = defaultOrbitMaxDistance;
    float orbitOffsetDistance_ = defaultOrbitOffsetDistance;
    float firstPersonEyeHeight_ = 0.0f;
    Vector3 eye_{0.0f, 0.0f, 0.0f};
    Vector3 savedEye_{0.0f, 0.0f, 0.0f};
    Vector3 target_{0.0f, 0.0f, 0.0f};
    Vector3 targetYAxis_{0.0f, 1.0f, 0.0f};
    Vector3 xAxis_{1.0f, 0.0f, 0.0f};
    Vector3 yAxis_{0.0f, 1.0f, 0.0f};
    Vector3 zAxis_{0.0f, 0.0f, 1.0f};
    Vector3 viewDirection_{0.0f, 0.0f, 1.0f};
    Vector3 acceleration_{0.0f, 0.0f, 0.0f};    // units per second squared
    Vector3 currentVelocity_{0.0f, 0.0f, 0.0f}; // units per second
    Vector3 maxVelocity_{0.0f, 0.0f, 0.0f};     // units per second
    Quaternion orientation_{0.0f, 0.0f, 0.0f, 1.0f};
    Quaternion savedOrientation_{0.0f, 0.0f, 0.0f, 1.0f};
    Matrix4 viewMatrix_{};
    Matrix4 projectionMatrix_{};
    Matrix4 viewProjectionMatrix_{};
};

// The program's one camera, constant-initialised before any code runs.
extern Camera camera;
