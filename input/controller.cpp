// Start-up camera settings, the Orbit set-up around the ship, and the per-frame
// camera update from the mouse and the movement keys.
#include "input/controller.h"

#include "camera/camera.h"
#include "input/mouse.h"
#include "input/movement_keys.h"
#include "platform/math/quaternion.h"
#include "render/scene_settings.h"

namespace {

constexpr float startFieldOfView = 90.0f; // degrees, horizontal
constexpr float startNearDistance = 0.1f;
constexpr float startFarDistance = 100.0f;
constexpr Vector3 startEye{0.0f, 0.7f, 0.0f};
constexpr float startOrbitMinDistance = 1.5f;
constexpr float startOrbitMaxDistance = 5.0f;
constexpr float startOrbitOffsetDistance = 2.55f;
constexpr float startAcceleration = 8.0f; // units per second squared, every axis
constexpr float startMaxVelocity = 1.0f;  // units per second, every axis
constexpr float modelOrbitPitch = 30.0f;  // degrees, tilts the view down onto the ship
constexpr float keyTurnRate = 100.0f;     // degrees per second: Flight yaw, free Orbit roll
constexpr int middleButton = 2;

// Mouse motion turns by the same angle at any frame rate: counts x rotation speed.
void turnFromMouse(float rotationSpeed, float dx, float dy, CameraBehavior behavior) {
    const float headingFromX = rotationSpeed * dx;
    const float pitchFromY = rotationSpeed * dy;
    const float invertedHeading = rotationSpeed * -dx;
    const float invertedPitch = rotationSpeed * -dy;
    switch (behavior) {
    case CameraBehavior::FirstPerson:
    case CameraBehavior::Spectator:
        camera.rotate(headingFromX, pitchFromY, 0.0f);
        break;
    case CameraBehavior::Flight:
        camera.rotate(0.0f, invertedPitch, headingFromX);
        break;
    case CameraBehavior::Orbit:
        camera.rotate(invertedHeading, invertedPitch, 0.0f);
        break;
    }
}

} // namespace

void initCamera(float aspectRatio) {
    camera.setPerspective(startFieldOfView, aspectRatio, startNearDistance, startFarDistance);
    camera.setPosition(startEye.x, startEye.y, startEye.z);
    camera.setOrbitMinDistance(startOrbitMinDistance);
    camera.setOrbitMaxDistance(startOrbitMaxDistance);
    camera.setOrbitOffsetDistance(startOrbitOffsetDistance);
    camera.setAcceleration(startAcceleration, startAcceleration, startAcceleration);
    camera.setMaxVelocity(startMaxVelocity, startMaxVelocity, startMaxVelocity);
    if (camera.getBehavior() != CameraBehavior::Orbit) {
        beginModelOrbit();
    }
}

void beginModelOrbit() {
    // The ship stands where the eye was and takes the camera's axes as its own.
    sceneSettings.modelPosition = camera.getPosition();
    D3DXQuaternionInverse(&sceneSettings.modelOrientation, &camera.getOrientation());
    camera.setBehavior(CameraBehavior::Orbit);
    camera.rotate(0.0f, modelOrbitPitch, 0.0f);
}

void updateCamera(float elapsedSeconds) {
    Vector3 direction = readMovementDirection();
    const Mouse& mouse = Mouse::instance();
    const CameraBehavior behavior = camera.getBehavior();
    turnFromMouse(camera.getRotationSpeed(), mouse.deltaX, mouse.deltaY, behavior);

    switch (behavior) {
    case CameraBehavior::FirstPerson:
    case CameraBehavior::Spectator:
        camera.applyMotion(direction, elapsedSeconds);
        break;
    case CameraBehavior::Flight: {
        // A and D turn the aircraft instead of moving it sideways.
        const float yaw = direction.x * keyTurnRate * elapsedSeconds;
        if (yaw != 0.0f) {
            camera.rotate(yaw, 0.0f, 0.0f);
        }
        direction.x = 0.0f;
        camera.applyMotion(direction, elapsedSeconds);
        break;
    }
    case CameraBehavior::Orbit: {
        if (!camera.isTargetYAxisOrbiting()) {
            const float roll = direction.x * keyTurnRate * elapsedSeconds;
            if (roll != 0.0f) {
                camera.rotate(0.0f, 0.0f, roll);
            }
        }
        // A wheel step forward brings the eye one unit closer.
        const float zoomAmount = -mouse.wheelDelta;
        if (zoomAmount != 0.0f) {
            camera.zoom(zoomAmount, camera.getOrbitMinDistance(), camera.getOrbitMaxDistance());
        }
        break;
    }
    }

    if (mouse.wasButtonPressed(middleButton)) {
        camera.levelCamera();
    }
    camera.clampToBounds();
}
