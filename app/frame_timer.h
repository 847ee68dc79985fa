#pragma once
// The averaged frame time and the frame-rate counter shown on the status page.

// The counter source; tests replace it with a scripted one.
struct CounterSource {
    bool (*frequency)(long long* ticksPerSecond);
    bool (*counter)(long long* ticks);
};

struct FrameTimer {
    // Seconds per frame, averaged over the last 50 plausible frames.
    static float elapsedSeconds();
    // Replaces the performance counter (nullptr restores it) and forgets all state.
    static void useCounterSource(const CounterSource* source);
};

extern float fpsAccumulatedSeconds; // averaged frame times since the last update
extern int fpsFrameCount;           // frames counted since the last update
extern int framesPerSecond;         // shown after "FPS: "

// Step of the frame update: counts one frame of the given averaged length.
void countFrame(float elapsedSeconds);
