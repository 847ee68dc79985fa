#pragma once
// The per-frame effect parameters, addressed by name in a fixed order.

// Camera, light, material and textures of the floor; the parallax scale and
// height map only while parallax is on.
void updateFloorEffectParameters();
// The ship's world matrix from its pose, the camera, and a light along the view.
void updateModelEffectParameters();
