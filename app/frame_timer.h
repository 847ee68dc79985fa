#pragma once
// The averaged frame time.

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
