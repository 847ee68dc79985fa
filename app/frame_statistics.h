#pragma once
// The real time of every frame (the wall clock, not the counter a replay
// feeds the program), counted in 10-microsecond bins so that a run of any
// length needs no memory per frame; printed at exit as frames, mean frame
// rate and the 50th, 90th and 99th percentile and largest frame time.
#include "app/run_options.h"

#include <string>

// Starts the clock of the first frame.
void startFrameStatistics();
// One frame ended now.
void countFrameTime();
// The time since the last frame ended is no frame's: the loop waited while
// the window was inactive. The next frame is timed from now.
void skipFrameTime();
// "frames=N mean_fps=F p50_ms=A p90_ms=B p99_ms=C max_ms=D first_ms=E", or the
// same as a JSON object. frames counts every frame; the first (the warm-up:
// shaders, textures, the driver's start) is only first_ms, and the mean,
// the percentiles and the longest are over the frames after it.
std::string frameStatisticsText(StatsFormat format);
