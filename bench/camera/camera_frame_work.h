#pragma once
// The camera work of one frame as the controller does it, per behaviour: the
// mouse turn (and the keyboard turn where there is one), then applyMotion
// outside Orbit or zoom in Orbit, then clampToBounds. Shared by the frame
// benchmark and the test that proves a frame allocates nothing.
#include "camera/camera.h"

// The settings the controller gives the camera at start-up.
inline void configureAsAtStartUp(Camera& c) {
    c.setPerspective(90, 16.0f / 9.0f, 0.1f, 100);
    c.setPosition(0, 0.7f, 0);
    c.setOrbitMinDistance(1.5f);
    c.setOrbitMaxDistance(5);
    c.setOrbitOffsetDistance(2.55f);
    c.setAcceleration(8, 8, 8);
    c.setMaxVelocity(1, 1, 1);
}

// Small mouse motion that swings back and forth, so the camera stays in a
// typical state over millions of frames; keys alternate likewise.
inline void cameraFrameWork(Camera& c, int frame, float elapsedSeconds) {
    const float turn = static_cast<float>(frame % 9 - 4) * 0.3f;
    const float alternate = frame % 2 ? 1.0f : -1.0f;
    switch (c.getBehavior()) {
    case CameraBehavior::FirstPerson:
    case CameraBehavior::Spectator:
        c.rotate(turn, -turn, 0);
        c.applyMotion({alternate, 0, 1}, elapsedSeconds);
        break;
    case CameraBehavior::Flight:
        c.rotate(0, turn, turn);
        c.rotate(turn, 0, 0);
        c.applyMotion({0, alternate, 1}, elapsedSeconds);
        break;
    case CameraBehavior::Orbit:
        c.rotate(-turn, turn, 0);
        c.rotate(0, 0, turn);
        c.zoom(alternate, c.getOrbitMinDistance(), c.getOrbitMaxDistance());
        break;
    }
    c.clampToBounds();
}
