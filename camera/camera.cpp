// The camera's state and its matrices: construction, lookAt, the projection,
// rebuildView and levelling.
#include "camera/camera.h"

#include <algorithm>

#include "camera/camera_angles.h"
#include "platform/math/math.h"

constinit Camera camera; // no constructor runs at start-up: the values are in the image

const char* cameraBehaviorName(CameraBehavior behavior) {
    switch (behavior) {
    case CameraBehavior::FirstPerson:
        return "First Person";
    case CameraBehavior::Spectator:
        return "Spectator";
    case CameraBehavior::Flight:
        return "Flight";
    case CameraBehavior::Orbit:
        return "Orbit";
    }
    return "Unknown";
}

// The x axis is normalize(up x forward). The part of that cross product along
// forward is removed first: it is zero up to rounding (exactly zero for the
// world Y axis), but the rounding grows as up approaches forward, and without
// the projection the axes would drift out of square. Within about 0.006
// degrees of up the cross product's direction is decided by rounding and can
// flip the picture by half a turn, and when up is parallel to forward it
// vanishes; there every x axis square to forward is level, so the current
// right axis (or, if forward now lies along it, the current up axis) seeds the
// projection instead, which keeps the heading of a vertical view.
Vector3 Camera::lookAtRightAxis(const Vector3& up, const Vector3& forward) const {
    constexpr float vanishingLengthSq = 1e-8f; // (1e-4 radians)^2
    constexpr float usableSeedLengthSq = 0.25f;
    const Vector3* const seeds[] = {&xAxis_, &yAxis_};
    Vector3 right;
    D3DXVec3Cross(&right, &up, &forward);
    Vector3 square = right - forward * D3DXVec3Dot(&right, &forward);
    for (const Vector3* seed : seeds) {
        if (D3DXVec3LengthSq(&square) >= vanishingLengthSq) {
            break;
        }
        const Vector3 candidate = *seed - forward * D3DXVec3Dot(seed, &forward);
        if (D3DXVec3LengthSq(&candidate) >= usableSeedLengthSq) {
            square = candidate;
        }
    }
    D3DXVec3Normalize(&right, &square);
    return right;
}

void Camera::lookAt(const Vector3& newEye, const Vector3& newTarget, const Vector3& up) {
    // Copies first: the arguments may be this camera's own fields, in any role
    // (writing eye before reading newTarget would lose a target that is the eye).
    const Vector3 upAxis = up;
    const Vector3 eyeArgument = newEye;
    const Vector3 targetArgument = newTarget;
    eye_ = eyeArgument;
    target_ = targetArgument;

    Vector3 forward = target_ - eye_;
    if (D3DXVec3LengthSq(&forward) == 0.0f) {
        forward = zAxis_; // an eye on its target has no direction; keep the current one
    }
    D3DXVec3Normalize(&zAxis_, &forward);
    viewDirection_ = zAxis_;
    xAxis_ = lookAtRightAxis(upAxis, zAxis_);
    Vector3 up2;
    D3DXVec3Cross(&up2, &zAxis_, &xAxis_);
    D3DXVec3Normalize(&yAxis_, &up2);

    viewMatrix_ = {xAxis_.x,
                   yAxis_.x,
                   zAxis_.x,
                   0.0f,
                   xAxis_.y,
                   yAxis_.y,
                   zAxis_.y,
                   0.0f,
                   xAxis_.z,
                   yAxis_.z,
                   zAxis_.z,
                   0.0f,
                   -D3DXVec3Dot(&xAxis_, &eye_),
                   -D3DXVec3Dot(&yAxis_, &eye_),
                   -D3DXVec3Dot(&zAxis_, &eye_),
                   1.0f};
    D3DXMatrixMultiply(&viewProjectionMatrix_, &viewMatrix_, &projectionMatrix_);

    // Rounding can push a unit component a hair past 1, where asin has no value.
    const float elevationSine = std::clamp(viewMatrix_.m23, -1.0f, 1.0f);
    accumulatedPitch_ = trig::asin(elevationSine) * degreesPerRadian;
    D3DXQuaternionRotationMatrix(&orientation_, &viewMatrix_);
}

void Camera::setPerspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip) {
    const float half = fieldOfViewDegrees * radiansPerDegree * 0.5f;
    const float tanHalf = trig::tan(half);
    const float fovY = 2.0f * trig::atan(tanHalf / aspect);
    const float yScale = 1.0f / trig::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    const float depthRange = farClip - nearClip;

    projectionMatrix_ = {xScale,
                         0.0f,
                         0.0f,
                         0.0f,
                         0.0f,
                         yScale,
                         0.0f,
                         0.0f,
                         0.0f,
                         0.0f,
                         farClip / depthRange,
                         1.0f,
                         0.0f,
                         0.0f,
                         -nearClip * farClip / depthRange,
                         0.0f};
    D3DXMatrixMultiply(&viewProjectionMatrix_, &viewMatrix_, &projectionMatrix_);

    fieldOfView_ = fieldOfViewDegrees;
    aspectRatio_ = aspect;
    nearDistance_ = nearClip;
    farDistance_ = farClip;
}

void Camera::rebuildView() {
    D3DXQuaternionNormalize(&orientation_, &orientation_);
    D3DXMatrixRotationQuaternion(&viewMatrix_, &orientation_);

    xAxis_ = {viewMatrix_.m11, viewMatrix_.m21, viewMatrix_.m31};
    yAxis_ = {viewMatrix_.m12, viewMatrix_.m22, viewMatrix_.m32};
    zAxis_ = {viewMatrix_.m13, viewMatrix_.m23, viewMatrix_.m33};
    viewDirection_ = zAxis_;

    if (behavior_ == CameraBehavior::Orbit) {
        eye_ = target_ + zAxis_ * -orbitOffsetDistance_;
    }

    viewMatrix_.m41 = -D3DXVec3Dot(&xAxis_, &eye_);
    viewMatrix_.m42 = -D3DXVec3Dot(&yAxis_, &eye_);
    viewMatrix_.m43 = -D3DXVec3Dot(&zAxis_, &eye_);
    D3DXMatrixMultiply(&viewProjectionMatrix_, &viewMatrix_, &projectionMatrix_);
}

void Camera::levelCamera() {
    if (behavior_ == CameraBehavior::Orbit) {
        lookAt(eye_, target_, targetYAxis_);
    } else {
        lookAt(eye_, eye_ + viewDirection_, worldYAxis);
    }
}

void Camera::setPosition(float x, float y, float z) {
    eye_ = {x, y, z};
    rebuildView();
}
