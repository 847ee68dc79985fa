#pragma once
// The held movement keys as a direction in the camera's movement axes.
#include "platform/math/math_types.h"

// Forward, backward, right, left, up, down: true while a key of that direction
// was held at the previous readMovementDirection.
inline constexpr int movementDirectionCount = 6;
extern bool movementKeyHeld[movementDirectionCount];

// The held movement keys as a direction in the camera's movement axes (x right,
// y up, z forward; each -1, 0 or +1); zeroes the velocity along an axis whose key
// has just been pressed.
Vector3 readMovementDirection();
