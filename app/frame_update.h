#pragma once
// One frame's update: input, key bindings and what they ask of the window,
// frame-rate count, camera, effect parameters.

// elapsedSeconds is the averaged frame time.
void updateFrame(float elapsedSeconds);
