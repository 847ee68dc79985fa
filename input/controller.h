#pragma once
// The camera controller: start-up camera settings, key bindings, and the
// per-frame camera update from keyboard and mouse.
#include "platform/math/math_types.h"

extern bool showHelp;        // H: help page instead of status page
extern bool parallaxEnabled; // P: parallax normal mapping instead of normal mapping
extern bool colorMapEnabled; // T: floor colour map instead of the white texture

extern Vector3 modelPosition;       // where the ship stands (set on entering Orbit)
extern Quaternion modelOrientation; // the ship's orientation (set on entering Orbit)

void initCamera();
void beginModelOrbit();
void processKeyBindings();
Vector3 readMovementDirection();
void updateCamera(float elapsedSeconds);
