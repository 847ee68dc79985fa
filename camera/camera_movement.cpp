// Movement with per-axis acceleration, Orbit zoom and the bounds box.
#include <algorithm>
#include <cmath>

#include "camera/camera.h"
#include "platform/math/math.h"

namespace {

// Below this speed an axis with no key held counts as at rest (units per second).
constexpr float restingSpeed = 0.000001f;

// Distance covered in one step under constant acceleration: velocity 1, acceleration 8 and 0.1 s
// give 0.1 + 0.04 = 0.14 units.
float displacement(float velocity, float acceleration, float elapsed, float direction) {
    // applyMotion moves all three axes as soon as one of them has speed. Without this test an axis
    // at rest would still creep by the acceleration term, 0.04 units at acceleration 8 and 0.1 s.
    if (direction == 0.0f && std::fabs(velocity) < restingSpeed) {
        return 0.0f;
    }
    return velocity * elapsed + 0.5f * acceleration * elapsed * elapsed;
}

float accelerated(float velocity, float acceleration, float maxVelocity, float elapsed,
                  float direction) {
    if (direction != 0.0f) {
        // The limit holds in both directions: 0.9 + 8 * 0.05 = 1.3 is cut to a maxVelocity of 1.
        velocity += direction * acceleration * elapsed;
        if (velocity > maxVelocity) {
            velocity = maxVelocity;
        } else if (velocity < -maxVelocity) {
            velocity = -maxVelocity;
        }
        return velocity;
    }
    // No key held: slow towards rest without overshooting.
    if (velocity > 0.0f) {
        velocity -= acceleration * elapsed;
        if (velocity < 0.0f) {
            velocity = 0.0f;
        }
    } else {
        // An axis already at rest comes through here too; with a positive acceleration it rises
        // above zero and is set back to exactly 0.
        velocity += acceleration * elapsed;
        if (velocity > 0.0f) {
            velocity = 0.0f;
        }
    }
    return velocity;
}

// A NaN fails both comparisons and is returned unchanged.
float clamped(float c, float low, float high) {
    float result = c;
    if (c > high) {
        result = high;
    }
    if (c < low) {
        result = low;
    }
    return result;
}

} // namespace

void Camera::moveBy(float dx, float dy, float dz) {
    if (behavior_ == CameraBehavior::Orbit) {
        return;
    }
    Vector3 forward = viewDirection_;
    if (behavior_ == CameraBehavior::FirstPerson) {
        // Horizontal however far the view is pitched.
        D3DXVec3Cross(&forward, &xAxis_, &worldYAxis);
        // The cross product is shorter than 1 when xAxis_ is not horizontal; normalising keeps dz
        // in world units.
        D3DXVec3Normalize(&forward, &forward);
    }
    eye_ += xAxis_ * dx;
    eye_ += worldYAxis * dy;
    eye_ += forward * dz;
    rebuildView();
}

// A key press from rest moves nothing in its first frame, since the velocity is still zero. With
// acceleration 8 and 0.05 s steps, frame one ends at speed 0.4 and frame two moves 0.02 + 0.01 =
// 0.03 units.
void Camera::applyMotion(const Vector3& direction, float elapsedSeconds) {
    // The displacement uses the velocity from before this frame's acceleration.
    if (D3DXVec3LengthSq(&currentVelocity_) != 0.0f) {
        moveBy(displacement(currentVelocity_.x, acceleration_.x, elapsedSeconds, direction.x),
               displacement(currentVelocity_.y, acceleration_.y, elapsedSeconds, direction.y),
               displacement(currentVelocity_.z, acceleration_.z, elapsedSeconds, direction.z));
    }
    accelerate(direction, elapsedSeconds);
}

void Camera::accelerate(const Vector3& direction, float elapsedSeconds) {
    currentVelocity_.x = accelerated(currentVelocity_.x, acceleration_.x, maxVelocity_.x,
                                     elapsedSeconds, direction.x);
    currentVelocity_.y = accelerated(currentVelocity_.y, acceleration_.y, maxVelocity_.y,
                                     elapsedSeconds, direction.y);
    currentVelocity_.z = accelerated(currentVelocity_.z, acceleration_.z, maxVelocity_.z,
                                     elapsedSeconds, direction.z);
}

void Camera::zoom(float amount, float minimum, float maximum) {
    // Zoom changes the Orbit distance; other behaviours have none to change.
    if (behavior_ != CameraBehavior::Orbit) {
        return;
    }
    orbitMaxDistance_ = maximum;
    orbitMinDistance_ = minimum;

    // The distance is measured from the eye itself, so a value from setOrbitOffsetDistance that no
    // rebuildView has applied yet is overwritten here.
    Vector3 offset = eye_ - target_;
    orbitOffsetDistance_ =
        static_cast<float>(std::sqrt(static_cast<double>(D3DXVec3LengthSq(&offset))));
    D3DXVec3Normalize(&offset, &offset);

    // With limits 1.5 and 5, a distance of 2.55 and an amount of -1 give 1.55; a second -1 would
    // give 0.55 and stops at 1.5.
    const float wanted = orbitOffsetDistance_ + amount;
    orbitOffsetDistance_ =
        std::min(maximum, std::max(minimum, wanted)); // crossed limits: maximum wins
    eye_ = target_ + offset * orbitOffsetDistance_;
    rebuildView();
}

// In Orbit this returns before touching eye or matrices, as the distance limits govern the eye
// there. Velocity is not changed, so an axis held against a side of the box keeps its speed.
void Camera::clampToBounds() {
    if (behavior_ == CameraBehavior::Orbit) {
        return;
    }
    eye_ = {clamped(eye_.x, cameraBoundsMin.x, cameraBoundsMax.x),
            clamped(eye_.y, cameraBoundsMin.y, cameraBoundsMax.y),
            clamped(eye_.z, cameraBoundsMin.z, cameraBoundsMax.z)};
    rebuildView();
}
