#pragma once
// The frame-rate counter shown on the status page.

extern float fpsAccumulatedSeconds; // averaged frame times since the last update
extern int fpsFrameCount;           // frames counted since the last update
extern int framesPerSecond;         // shown after "FPS: "

// Step of the frame update: counts one frame of the given averaged length.
void countFrame(float elapsedSeconds);
