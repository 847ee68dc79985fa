// Turning in the four behaviours and switching between them.
#include <cstdint>

#include "camera/camera.h"
#include "camera/camera_angles.h"
#include "platform/math/math.h"

namespace {

// orientation = the world-axis turn, then orientation: the turn is about an axis fixed in the
// world.
void preMultiply(Quaternion& orientation, const Quaternion& turn) {
    // D3DXQuaternionMultiply applies its first operand first. The orientation maps world to view,
    // so a turn placed before it acts on world coordinates.
    D3DXQuaternionMultiply(&orientation, &turn, &orientation);
}

// orientation = orientation, then the turn: the turn is about an axis of the camera's own frame.
void postMultiply(Quaternion& orientation, const Quaternion& turn) {
    // Placed after the orientation, the turn acts on view coordinates, where the camera's own axes
    // are the unit axes.
    D3DXQuaternionMultiply(&orientation, &orientation, &turn);
}

// An enum with a fixed underlying type can hold any 32-bit value, hence the range test. It relies
// on FirstPerson being the lowest value, Orbit the highest, and no gaps between them.
bool isKnownBehavior(CameraBehavior behavior) {
    const auto value = static_cast<std::int32_t>(behavior);
    return value >= static_cast<std::int32_t>(CameraBehavior::FirstPerson) &&
           value <= static_cast<std::int32_t>(CameraBehavior::Orbit);
}

} // namespace

void Camera::rotate(float headingDegrees, float pitchDegrees, float rollDegrees) {
    // The orientation turns the world into view space, so turning the camera one way means turning
    // the world the other way. Negated pitch also matches accumulatedPitch_, which is positive
    // when looking up.
    const float heading = -headingDegrees;
    const float pitch = -pitchDegrees;
    switch (behavior_) {
    case CameraBehavior::FirstPerson:
    case CameraBehavior::Spectator:
        rotateFirstPerson(heading, pitch);
        break;
    case CameraBehavior::Flight:
        rotateFlight(heading, pitch, rollDegrees);
        break;
    case CameraBehavior::Orbit:
        rotateOrbit(heading, pitch, rollDegrees);
        break;
    }
    rebuildView();
}

void Camera::rotateFirstPerson(float headingDegrees, float pitchDegrees) {
    // Trim the last turn so the view stops exactly at straight up or down.
    accumulatedPitch_ += pitchDegrees;
    if (accumulatedPitch_ > 90.0f) {
        // The bracket recovers the pitch before this turn. At 80 degrees, a turn of 15 reaches 95,
        // so the turn becomes 90 - (95 - 15) = 10 and the tracker stops at 90.
        pitchDegrees = 90.0f - (accumulatedPitch_ - pitchDegrees);
        accumulatedPitch_ = 90.0f;
    } else if (accumulatedPitch_ < -90.0f) {
        pitchDegrees = -90.0f - (accumulatedPitch_ - pitchDegrees);
        accumulatedPitch_ = -90.0f;
    }

    const float heading = headingDegrees * radiansPerDegree;
    const float pitch = pitchDegrees * radiansPerDegree;
    Quaternion turn;
    if (heading != 0.0f) {
        D3DXQuaternionRotationAxis(&turn, &worldYAxis, heading);
        // Heading goes before the orientation and pitch after it. This keeps the camera's x axis
        // horizontal once level, so mixed turns add no roll.
        preMultiply(orientation_, turn);
    }
    if (pitch != 0.0f) {
        D3DXQuaternionRotationAxis(&turn, &worldXAxis, pitch);
        postMultiply(orientation_, turn);
    }
}

void Camera::rotateFlight(float headingDegrees, float pitchDegrees, float rollDegrees) {
    accumulatedPitch_ += pitchDegrees;
    // Flight pitch is unlimited and the tracker only wraps: 350 + 20 becomes 10. One subtraction
    // suffices for turns of up to 360 degrees. The orientation does not depend on the tracker.
    if (accumulatedPitch_ > 360.0f) {
        accumulatedPitch_ -= 360.0f;
    }
    if (accumulatedPitch_ < -360.0f) {
        accumulatedPitch_ += 360.0f;
    }

    Quaternion turn;
    D3DXQuaternionRotationYawPitchRoll(&turn, headingDegrees * radiansPerDegree,
                                       pitchDegrees * radiansPerDegree,
                                       rollDegrees * radiansPerDegree);
    postMultiply(orientation_, turn);
}

// Changes the orientation only; the rebuildView at the end of rotate then swings the eye around
// the target. The pitch tracker is left alone and no pitch limit applies. Roll has an effect only
// in free orbiting.
void Camera::rotateOrbit(float headingDegrees, float pitchDegrees, float rollDegrees) {
    const float heading = headingDegrees * radiansPerDegree;
    const float pitch = pitchDegrees * radiansPerDegree;
    Quaternion turn;
    if (targetYAxisOrbiting_) {
        if (heading != 0.0f) {
            D3DXQuaternionRotationAxis(&turn, &targetYAxis_, heading);
            preMultiply(orientation_, turn);
        }
        if (pitch != 0.0f) {
            D3DXQuaternionRotationAxis(&turn, &worldXAxis, pitch);
            postMultiply(orientation_, turn);
        }
        return;
    }
    D3DXQuaternionRotationYawPitchRoll(&turn, heading, pitch, rollDegrees * radiansPerDegree);
    postMultiply(orientation_, turn);
}

void Camera::setBehavior(CameraBehavior newBehavior) {
    // The camera only ever holds the four behaviours; anything else is ignored.
    if (newBehavior == behavior_ || !isKnownBehavior(newBehavior)) {
        return;
    }
    const CameraBehavior oldBehavior = behavior_;
    behavior_ = newBehavior; // every step below runs under the new behaviour

    if (oldBehavior == CameraBehavior::Orbit) {
        // Must come before the switch: First Person then replaces the height of the restored eye,
        // and rebuildView derives the axes from the restored orientation.
        restoreSavedState();
    }
    switch (newBehavior) {
    case CameraBehavior::FirstPerson:
        // The height is recorded when First Person is left for Orbit and is 0 until then. Leaving
        // at y = 1.2 brings the eye back to 1.2, whatever height it had in between.
        eye_.y = firstPersonEyeHeight_;
        rebuildView();
        levelCamera();
        break;
    case CameraBehavior::Spectator:
        // Coming from First Person, eye and orientation are unchanged and the derived state is
        // current. From Orbit it must be rebuilt first, because levelCamera aims along the view
        // direction.
        if (oldBehavior != CameraBehavior::FirstPerson) {
            rebuildView();
        }
        levelCamera();
        break;
    case CameraBehavior::Flight:
        rebuildView();
        break;
    case CameraBehavior::Orbit:
        if (oldBehavior == CameraBehavior::FirstPerson) {
            // Has to be read before enterOrbit moves the eye.
            firstPersonEyeHeight_ = eye_.y;
        }
        enterOrbit();
        break;
    }
}

void Camera::enterOrbit() {
    // Everything is saved before lookAt overwrites it. The up axis is copied as well, so later
    // turns circle a fixed axis even though yAxis_ keeps changing.
    savedAccumulatedPitch_ = accumulatedPitch_;
    savedOrientation_ = orientation_;
    savedEye_ = eye_;
    targetYAxis_ = yAxis_;

    // The point the camera stood on becomes the centre it orbits.
    const Vector3 oldEye = eye_;
    // Backs away along the view direction, so the view keeps its direction: an eye at (0, 0.7, 0)
    // looking along +z with distance 2.55 moves to (0, 0.7, -2.55).
    const Vector3 newEye = eye_ + viewDirection_ * -orbitOffsetDistance_;
    lookAt(newEye, oldEye, targetYAxis_);
}

// Axes and matrices still describe the Orbit view afterwards; the caller has to run rebuildView.
void Camera::restoreSavedState() {
    eye_ = savedEye_;
    orientation_ = savedOrientation_;
    accumulatedPitch_ = savedAccumulatedPitch_;
}
