#pragma once
// The start-up sequence: the device, then the font, the ship, the camera, the
// floor, the effects and the textures. A failure shows one error box.

// False after the error box of the first failing step.
bool initApplication();
