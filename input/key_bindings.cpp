// The key bindings, evaluated in a fixed order every frame; several can act in
// one frame, each seeing what the ones before it did.
#include "input/key_bindings.h"

#include "camera/camera.h"
#include "input/controller.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "render/scene_settings.h"

namespace {

constexpr float rotationSpeedStep = 0.01f;
constexpr float maxRotationSpeed = 1.0f;
constexpr float rotationSpeedFloor = 0.01f; // what a step to 0 or below leaves
constexpr float weightModifierStep = 0.1f;

// Both keys pressed in one frame still count as one step.
bool pressedEither(const Keyboard& keyboard, BYTE key, BYTE alternativeKey) {
    return keyboard.wasKeyPressed(key) || keyboard.wasKeyPressed(alternativeKey);
}

// Leaves the camera alone in the other behaviours and in an orbit about the target's Y axis.
void levelOnBackspace() {
    const CameraBehavior behavior = camera.getBehavior();
    if (behavior == CameraBehavior::Flight ||
        (behavior == CameraBehavior::Orbit && !camera.isTargetYAxisOrbiting())) {
        camera.levelCamera();
    }
}

void toggleOrbitStyle() {
    if (camera.getBehavior() != CameraBehavior::Orbit) {
        return;
    }
    camera.setTargetYAxisOrbiting(!camera.isTargetYAxisOrbiting());
    // The flag is read back after the switch, so only turning the style on levels the camera.
    if (camera.isTargetYAxisOrbiting()) {
        camera.levelCamera(); // realign the up axis with the axis it now turns about
    }
}

// Clamps before storing: 1.0 plus a step stays 1.0, and 0.01 minus a step gives 0, which becomes
// 0.01 again, so stepping down does not stop the rotation.
void stepRotationSpeed(float step) {
    float speed = camera.getRotationSpeed() + step;
    if (speed > maxRotationSpeed) {
        speed = maxRotationSpeed;
    } else if (speed <= 0.0f) {
        speed = rotationSpeedFloor;
    }
    camera.setRotationSpeed(speed);
}

// Unlike the rotation speed, the weight may reach 0, where the mouse's history mean is the newest
// sample alone; at 1 all samples count equally.
void stepWeightModifier(Mouse& mouse, float step) {
    float weight = mouse.weightModifier + step;
    if (weight > 1.0f) {
        weight = 1.0f;
    } else if (weight < 0.0f) {
        weight = 0.0f;
    }
    mouse.weightModifier = weight;
}

} // namespace

// Changes the camera, scene settings and mouse directly, and returns just what concerns the
// window. Needs one call per keyboard poll: a second call on the same snapshot would see the same
// presses and undo the toggles.
KeyRequests processKeyBindings() {
    const Keyboard& keyboard = Keyboard::instance();
    Mouse& mouse = Mouse::instance();
    KeyRequests requests;

    if (keyboard.wasKeyPressed(DIK_ESCAPE)) {
        requests.close = true;
    }
    if (keyboard.wasKeyPressed(DIK_BACK)) {
        levelOnBackspace();
    }
    // Runs before the digit keys: Space with 4 outside an orbit toggles nothing, then the orbit
    // begins.
    if (keyboard.wasKeyPressed(DIK_SPACE)) {
        toggleOrbitStyle();
    }
    if (keyboard.wasKeyPressed(DIK_1)) {
        camera.setBehavior(CameraBehavior::FirstPerson);
    }
    if (keyboard.wasKeyPressed(DIK_2)) {
        camera.setBehavior(CameraBehavior::Spectator);
    }
    if (keyboard.wasKeyPressed(DIK_3)) {
        camera.setBehavior(CameraBehavior::Flight);
    }
    // While already orbiting, 4 is ignored rather than beginning the orbit again.
    if (keyboard.wasKeyPressed(DIK_4) && camera.getBehavior() != CameraBehavior::Orbit) {
        beginModelOrbit();
    }
    if (keyboard.wasKeyPressed(DIK_H)) {
        sceneSettings.showHelp = !sceneSettings.showHelp;
    }
    if (keyboard.wasKeyPressed(DIK_P)) {
        sceneSettings.parallaxEnabled = !sceneSettings.parallaxEnabled;
    }
    if (keyboard.wasKeyPressed(DIK_T)) {
        sceneSettings.colorMapEnabled = !sceneSettings.colorMapEnabled;
    }
    if (pressedEither(keyboard, DIK_EQUALS, DIK_ADD)) {
        stepRotationSpeed(rotationSpeedStep);
    }
    if (pressedEither(keyboard, DIK_MINUS, DIK_SUBTRACT)) {
        stepRotationSpeed(-rotationSpeedStep);
    }
    if (keyboard.wasKeyPressed(DIK_PERIOD)) {
        stepWeightModifier(mouse, weightModifierStep);
    }
    // At weight 1.0, period and comma together give 0.9: the step up is clamped before the step
    // down.
    if (keyboard.wasKeyPressed(DIK_COMMA)) {
        stepWeightModifier(mouse, -weightModifierStep);
    }
    if (keyboard.wasKeyPressed(DIK_M)) {
        mouse.smoothingEnabled = !mouse.smoothingEnabled;
    }
    // Alt is tested as held, Enter as pressed: Alt pressed while Enter is held does nothing.
    if (keyboard.wasKeyPressed(DIK_RETURN) &&
        (keyboard.isKeyDown(DIK_LMENU) || keyboard.isKeyDown(DIK_RMENU))) {
        requests.toggleFullScreen = true;
    }
    return requests;
}
