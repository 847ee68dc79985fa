#pragma once
// The two pages of the heads-up text: the help page of the controls and the
// status page of the frame rate, device settings, camera and mouse.
#include "camera/camera.h"
#include "platform/math/math_types.h"
#include "render/text_builder.h"

// What the status page shows, gathered from the program's state each frame.
struct HudStatus {
    int framesPerSecond = 0;
    unsigned int msaaSamples = 0;
    unsigned int maxAnisotropy = 0;
    bool parallaxEnabled = false;
    Vector3 eye;
    Vector3 velocity; // units per second
    CameraBehavior behavior = CameraBehavior::Flight;
    float rotationSpeed = 0.0f;
    bool targetYAxisOrbiting = false;
    bool smoothingEnabled = false;
    float mouseSensitivity = 0.0f; // the mouse's weight modifier
};

// Appends the help page and its closing "Press H to hide help".
void writeHelpPage(TextBuilder& text);
// Appends the status page and its closing "Press H to display help".
void writeStatusPage(TextBuilder& text, const HudStatus& status);
