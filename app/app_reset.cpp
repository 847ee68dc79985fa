/*
 * Assigns the window, frame-rate and option globals directly; the timer's private state is cleared
 * through useCounterSource, whose nullptr also restores the performance counter.
 */
#include "app/app_reset.h"

#include "app/frame_rate.h"
#include "app/frame_timer.h"
#include "app/full_screen.h"
#include "app/main_window.h"
#include "app/run_options.h"

void resetAppGlobals() {
    mainWindow = nullptr;
    windowActive = false;
    clientWidth = 0;
    clientHeight = 0;
    fullScreen = false;
    fpsAccumulatedSeconds = 0.0f;
    fpsFrameCount = 0;
    framesPerSecond = 0;
    FrameTimer::useCounterSource(nullptr);
    runOptions = RunOptions{};
}
