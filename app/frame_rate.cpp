// The frame-rate counter: frames counted until their averaged times pass one second.
#include "app/frame_rate.h"

float fpsAccumulatedSeconds = 0.0f;
int fpsFrameCount = 0;
int framesPerSecond = 0;

void countFrame(float elapsedSeconds) {
    fpsAccumulatedSeconds += elapsedSeconds;
    if (fpsAccumulatedSeconds > 1.0f) {
        // The frame that crosses the second is counted in neither period.
        framesPerSecond = fpsFrameCount;
        fpsAccumulatedSeconds = 0.0f;
        fpsFrameCount = 0;
    } else {
        ++fpsFrameCount;
    }
}
