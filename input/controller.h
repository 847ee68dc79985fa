#pragma once
// The camera controller: start-up camera settings, key bindings, and the
// per-frame camera update from keyboard and mouse.
#include "platform/math/math_types.h"

extern bool showHelp;        // H: help page instead of status page
extern bool parallaxEnabled; // P: parallax normal mapping instead of normal mapping
extern bool colorMapEnabled; // T: floor colour map instead of the white texture

extern Vector3 modelPosition;       // where the ship stands (set on entering Orbit)
extern Quaternion modelOrientation; // the ship's orientation (set on entering Orbit)

// Forward, backward, right, left, up, down: true while a key of that direction
// was held at the previous readMovementDirection.
inline constexpr int movementDirectionCount = 6;
extern bool movementKeyHeld[movementDirectionCount];

// Perspective from the client size, start eye, Orbit distances, acceleration and
// velocity limit, then Orbit around the ship.
void initCamera();
// Puts the ship at the eye with the camera's axes, enters Orbit around it and
// tilts the view down 30 degrees.
void beginModelOrbit();
// Acts on the keys pressed this frame, in a fixed order.
void processKeyBindings();
// The held movement keys as a direction in the camera's movement axes (x right,
// y up, z forward; each -1, 0 or +1); zeroes the velocity along an axis whose key
// has just been pressed.
Vector3 readMovementDirection();
// Turns and moves the camera from this frame's mouse motion, movement keys, wheel
// and middle button; elapsedSeconds is the averaged frame time.
void updateCamera(float elapsedSeconds);
