#pragma once
// What the frame shows besides the camera: the display switches and where the
// ship stands. The key bindings and the Orbit set-up write it; the floor, the
// effect parameters and the heads-up text read it.
#include "platform/math/math_types.h"

struct SceneSettings {
    bool showHelp = false;         // help page instead of status page
    bool parallaxEnabled = false;  // parallax normal mapping instead of normal mapping
    bool colorMapEnabled = true;   // floor colour map instead of the white texture
    Vector3 modelPosition{};       // where the ship stands (set on entering Orbit)
    Quaternion modelOrientation{}; // the ship's orientation (set on entering Orbit)
};

extern SceneSettings sceneSettings;
