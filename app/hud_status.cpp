/*
 * Copies the current values into a fresh HudStatus. Called after updateFrame, it holds the camera
 * as that frame left it; framesPerSecond keeps its value until countFrame has summed more than one
 * second of averaged frame times.
 */
#include "app/hud_status.h"

#include "app/frame_rate.h"
#include "camera/camera.h"
#include "input/mouse.h"
#include "render/device.h"
#include "render/scene_settings.h"

HudStatus gatherHudStatus() {
    const Mouse& mouse = Mouse::instance();
    HudStatus status;
    status.framesPerSecond = framesPerSecond;
    status.msaaSamples = msaaSamples;
    status.maxAnisotropy = maxAnisotropy;
    status.parallaxEnabled = sceneSettings.parallaxEnabled;
    status.eye = camera.getPosition();
    status.velocity = camera.getCurrentVelocity();
    status.behavior = camera.getBehavior();
    status.rotationSpeed = camera.getRotationSpeed();
    status.targetYAxisOrbiting = camera.isTargetYAxisOrbiting();
    status.smoothingEnabled = mouse.smoothingEnabled;
    status.mouseSensitivity = mouse.weightModifier;
    return status;
}
