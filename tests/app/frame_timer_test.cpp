// The frame timer and the frame-rate counter, driven by a scripted counter.
#include "app/frame_timer.h"

#include "app/app_reset.h"
#include "app/frame_rate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A counter that returns the scripted readings in order, then repeats the last.
struct ScriptedCounter {
    long long frequency = 1000;
    std::vector<long long> readings;
    std::size_t next = 0;
};

ScriptedCounter script;

bool scriptedFrequency(long long* ticksPerSecond) {
    *ticksPerSecond = script.frequency;
    return true;
}

bool scriptedCounter(long long* ticks) {
    const std::size_t index =
        script.next < script.readings.size() ? script.next++ : script.readings.size() - 1;
    *ticks = script.readings[index];
    return true;
}

const CounterSource scriptedSource{scriptedFrequency, scriptedCounter};

// Counter readings for a first call (two reads, firstTicks apart) followed by
// one read per later frame, each frame lasting the given number of ticks.
std::vector<long long> readingsFor(long long firstTicks, const std::vector<long long>& frameTicks) {
    std::vector<long long> readings{0, firstTicks};
    for (long long ticks : frameTicks) {
        readings.push_back(readings.back() + ticks);
    }
    return readings;
}

std::vector<float> runTimer(long long frequency, long long firstTicks,
                            const std::vector<long long>& frameTicks) {
    script = ScriptedCounter{frequency, readingsFor(firstTicks, frameTicks), 0};
    FrameTimer::useCounterSource(&scriptedSource);
    std::vector<float> results;
    for (std::size_t i = 0; i <= frameTicks.size(); ++i) {
        results.push_back(FrameTimer::elapsedSeconds());
    }
    FrameTimer::useCounterSource(nullptr);
    return results;
}

// Ticks of 1/1024 s, so that every time below is exact in a float.
inline constexpr long long ticksPerSecond = 1024;

float seconds(long long ticks) {
    return static_cast<float>(ticks) / static_cast<float>(ticksPerSecond);
}

struct TimerCase {
    const char* name;
    long long firstTicks;              // what the first call measures
    std::vector<long long> frameTicks; // the later frames
    float expectedLast;                // what the last call returns
};

class FrameTimerCases : public ::testing::TestWithParam<TimerCase> {};

TEST_P(FrameTimerCases, ReturnsTheAverageOfTheAcceptedFrames) {
    const TimerCase& c = GetParam();
    const std::vector<float> results = runTimer(ticksPerSecond, c.firstTicks, c.frameTicks);
    EXPECT_FLOAT_EQ(results.back(), c.expectedLast);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, FrameTimerCases,
    ::testing::Values(
        // The first sample is accepted whenever it is under a second: the
        // average starts at 0.
        TimerCase{"FirstCallReturnsItsOwnTinySample", 2, {}, seconds(2)},
        // Average 0.25 s; a 1.25 s frame is exactly 1 s above it and is dropped.
        TimerCase{"ExactlyOneSecondAboveIsDiscarded", 256, {1280}, 0.25f},
        // Average 1.125 s after 0.75 and 1.5; 0.125 s is exactly 1 s below it.
        TimerCase{"ExactlyOneSecondBelowIsDiscarded", 768, {1536, 128}, 1.125f},
        // 1279/1024 s is just under 1 s above 0.25 s: accepted and averaged.
        TimerCase{"JustUnderOneSecondAwayIsAccepted", 256, {1279}, seconds(256 + 1279) / 2.0f},
        // A two-second stall is dropped; the previous average comes back.
        TimerCase{"StallKeepsThePreviousAverage", 10, {20, 2058}, seconds(15)},
        // Every later frame a second or more longer than the tiny first one:
        // only the first sample ever counts.
        TimerCase{"SlowFramesAfterATinyFirstAreNeverAccepted", 1, {1025, 1500, 3000}, seconds(1)}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

TEST(FrameTimer, AverageCoversExactlyTheFiftyNewestFrames) {
    // A first sample of 100 ticks, then 50 frames of 10: after 49 of them the
    // window is full; the 50th pushes the first sample out.
    const std::vector<long long> frames(50, 10);
    const std::vector<float> results = runTimer(ticksPerSecond, 100, frames);
    EXPECT_FLOAT_EQ(results[49], seconds(100 + 49 * 10) / 50.0f);
    EXPECT_FLOAT_EQ(results.back(), seconds(10));
}

TEST(FrameTimer, DiscardedSampleTimeIsLostNotCarriedOver) {
    // After the stall the counter has moved on: the next 20-tick frame is
    // measured from the end of the stall.
    const std::vector<float> results = runTimer(ticksPerSecond, 20, {5000, 20});
    EXPECT_FLOAT_EQ(results[1], seconds(20));
    EXPECT_FLOAT_EQ(results[2], seconds(20));
}

TEST(FrameTimer, SecondsPerTickFollowsTheFrequency) {
    // 500,000 ticks at 1 MHz is half a second.
    const std::vector<float> results = runTimer(1000000, 500000, {});
    EXPECT_NEAR(results[0], 0.5f, 1e-6f);
}

TEST(FrameTimer, SampleIsMultipliedInSinglePrecision) {
    // At 1 GHz a 16.8 ms frame is more ticks than a float holds exactly: the
    // tick count becomes a float before the multiplication, so the result is
    // one step below the double product rounded to a float.
    const long long ticks = 16777217;
    const float secondsPerTick = 1.0f / 1e9f;
    const std::vector<float> results = runTimer(1000000000, ticks, {});
    EXPECT_EQ(results[0], static_cast<float>(ticks) * secondsPerTick);
}

TEST(FrameTimer, UnusableFrequencyMeasuresZeroInsteadOfInfinity) {
    const std::vector<float> results = runTimer(0, 500, {500});
    EXPECT_EQ(results[0], 0.0f);
    EXPECT_EQ(results[1], 0.0f);
}

struct CounterCase {
    float frameSeconds;
    int frames;
    int expectedFramesPerSecond;
    int expectedCount;
    float expectedAccumulated;
};

class FrameRateCounterCases : public ::testing::TestWithParam<CounterCase> {};

TEST_P(FrameRateCounterCases, PublishesWhenTheSumExceedsOneSecond) {
    const CounterCase& c = GetParam();
    resetAppGlobals();
    for (int i = 0; i < c.frames; ++i) {
        countFrame(c.frameSeconds);
    }
    EXPECT_EQ(framesPerSecond, c.expectedFramesPerSecond);
    EXPECT_EQ(fpsFrameCount, c.expectedCount);
    EXPECT_FLOAT_EQ(fpsAccumulatedSeconds, c.expectedAccumulated);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameRateCounterCases,
                         ::testing::Values(
                             // 0.25 s frames: sums 0.25 .. 1.0 are counted (1.0 included); the
                             // fifth frame (1.25) publishes 4 and is itself not counted.
                             CounterCase{0.25f, 4, 0, 4, 1.0f}, CounterCase{0.25f, 5, 4, 0, 0.0f},
                             CounterCase{0.25f, 6, 4, 1, 0.25f},
                             // 0.5 s frames show 2.
                             CounterCase{0.5f, 3, 2, 0, 0.0f},
                             // Nothing is shown before the first second has passed.
                             CounterCase{0.1f, 3, 0, 3, 0.3f}));

} // namespace
