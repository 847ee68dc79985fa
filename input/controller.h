#pragma once
// The camera controller: the start-up camera settings, the Orbit set-up around
// the ship, and the per-frame camera update from keyboard and mouse.

// Perspective for the given width / height, start eye, Orbit distances,
// acceleration and velocity limit, then Orbit around the ship.
void initCamera(float aspectRatio);
// Puts the ship at the eye with the camera's axes, enters Orbit around it and
// tilts the view down 30 degrees.
void beginModelOrbit();
// Turns and moves the camera from this frame's mouse motion, movement keys, wheel
// and middle button; elapsedSeconds is the averaged frame time.
void updateCamera(float elapsedSeconds);
