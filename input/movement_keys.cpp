// The held movement keys as a direction, and the velocity reset on a first press.
#include "input/movement_keys.h"

#include "camera/camera.h"
#include "input/keyboard.h"

bool movementKeyHeld[movementDirectionCount] = {};

namespace {

struct MovementRow {
    BYTE key;
    BYTE alternativeKey;
    float Vector3::*axis; // the movement axis: x right, y up, z forward
    float amount;
};

// Forward, backward, right, left, up, down: the order of movementKeyHeld.
constexpr MovementRow movementRows[movementDirectionCount] = {
    {DIK_UP, DIK_W, &Vector3::z, +1.0f},    {DIK_DOWN, DIK_S, &Vector3::z, -1.0f},
    {DIK_RIGHT, DIK_D, &Vector3::x, +1.0f}, {DIK_LEFT, DIK_A, &Vector3::x, -1.0f},
    {DIK_E, DIK_PRIOR, &Vector3::y, +1.0f}, {DIK_Q, DIK_NEXT, &Vector3::y, -1.0f},
};

} // namespace

Vector3 readMovementDirection() {
    const Keyboard& keyboard = Keyboard::instance();
    const Vector3 velocity = camera.getCurrentVelocity();
    Vector3 direction{};
    for (int row = 0; row < movementDirectionCount; ++row) {
        const MovementRow& r = movementRows[row];
        if (!keyboard.isKeyDown(r.key) && !keyboard.isKeyDown(r.alternativeKey)) {
            movementKeyHeld[row] = false;
            continue;
        }
        if (!movementKeyHeld[row]) {
            // Starting along an axis begins from rest on that axis; each first press
            // writes all three components from the copy taken above.
            movementKeyHeld[row] = true;
            Vector3 reset = velocity;
            reset.*r.axis = 0.0f;
            camera.setCurrentVelocity(reset.x, reset.y, reset.z);
        }
        direction.*r.axis += r.amount;
    }
    return direction;
}
