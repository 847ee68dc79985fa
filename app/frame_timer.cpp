// The frame timer: the time since the previous call, filtered for plausibility
// and averaged over the last 50 accepted frames.
#include "app/frame_timer.h"

#include "platform/system.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

inline constexpr int maxFrameTimes = 50;
// A frame that differs from the average by this much or more is a stall (or a
// pause while inactive), not a frame time.
inline constexpr float plausibleDeviationSeconds = 1.0f;

struct TimerState {
    bool initialized = false;
    float secondsPerTick = 0.0f;
    std::int64_t lastCounter = 0;
    std::array<float, maxFrameTimes> frameTimes{}; // index 0 the newest
    int frameTimeCount = 0;
    float averageFrameTime = 0.0f;
};

TimerState timer;
const CounterSource* counterSource = nullptr;

bool readFrequency(std::int64_t& ticksPerSecond) {
    if (counterSource != nullptr) {
        long long value = 0;
        const bool ok = counterSource->frequency(&value);
        ticksPerSecond = value;
        return ok;
    }
    LARGE_INTEGER value{};
    const bool ok = QueryPerformanceFrequency(&value) != FALSE;
    ticksPerSecond = value.QuadPart;
    return ok;
}

std::int64_t readCounter() {
    if (counterSource != nullptr) {
        long long value = 0;
        counterSource->counter(&value);
        return value;
    }
    LARGE_INTEGER value{};
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

void initializeTimer() {
    timer.initialized = true;
    std::int64_t ticksPerSecond = 0;
    const bool haveFrequency = readFrequency(ticksPerSecond);
    timer.lastCounter = readCounter();
    // Without a usable frequency every frame measures 0 s rather than infinity.
    timer.secondsPerTick = haveFrequency && ticksPerSecond > 0
                               ? static_cast<float>(1.0 / static_cast<double>(ticksPerSecond))
                               : 0.0f;
}

void acceptFrameTime(float sample) {
    for (int i = maxFrameTimes - 1; i > 0; --i) {
        timer.frameTimes[static_cast<std::size_t>(i)] =
            timer.frameTimes[static_cast<std::size_t>(i - 1)];
    }
    timer.frameTimes[0] = sample;
    if (timer.frameTimeCount < maxFrameTimes) {
        ++timer.frameTimeCount;
    }
}

float averageOfFrameTimes() {
    float sum = 0.0f;
    for (int i = 0; i < timer.frameTimeCount; ++i) {
        sum += timer.frameTimes[static_cast<std::size_t>(i)];
    }
    return timer.frameTimeCount > 0 ? sum / static_cast<float>(timer.frameTimeCount) : sum;
}

} // namespace

float FrameTimer::elapsedSeconds() {
    if (!timer.initialized) {
        initializeTimer();
    }
    const std::int64_t now = readCounter();
    const std::int64_t ticks = now - timer.lastCounter;
    timer.lastCounter = now;

    // Single precision throughout: the tick count becomes a float first.
    const float sample = static_cast<float>(ticks) * timer.secondsPerTick;
    const float deviation = std::fabs(sample - timer.averageFrameTime);
    if (deviation < plausibleDeviationSeconds) { // false for NaN: discarded
        acceptFrameTime(sample);
    }
    timer.averageFrameTime = averageOfFrameTimes();
    return timer.averageFrameTime;
}

void FrameTimer::useCounterSource(const CounterSource* source) {
    counterSource = source;
    timer = TimerState{};
}
