/*
 * Measures the time between successive calls with a steady clock and sums it up in a histogram of
 * fixed size, from which the closing text is computed. startFrameStatistics must come first, since
 * it sets the moment the first frame is timed from; after that each countFrameTime closes one
 * frame, and skipFrameTime moves the starting moment without counting. All of them share one
 * static record.
 */
#include "app/frame_statistics.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double binSeconds = 10e-6;
constexpr int binCount = 100000; // up to one second; longer frames share the last bin

// The bins alone take 400,000 bytes, so the one instance is static and not a local variable.
struct Statistics {
    Clock::time_point last{};
    std::int64_t frames = 0; // every frame, the first included
    double firstSeconds = 0.0;
    std::int64_t timedFrames = 0; // the frames after the first, which the bins hold
    double totalSeconds = 0.0;
    double maxSeconds = 0.0;
    std::array<std::uint32_t, binCount> bins{};
};

Statistics statistics;

// The nearest-rank percentile: the upper edge of the bin that holds the
// frame of rank ceil(share * frames), never more than the longest frame.
double percentileSeconds(double share) {
    if (statistics.timedFrames == 0) {
        return 0.0;
    }
    // With 10 timed frames, share 0.50 gives rank 5 and 0.99 gives ceil(9.9) = 10, the longest.
    auto rank =
        static_cast<std::int64_t>(std::ceil(share * static_cast<double>(statistics.timedFrames)));
    rank = rank < 1 ? 1 : rank;
    std::int64_t seen = 0;
    for (int bin = 0; bin < binCount; ++bin) {
        seen += statistics.bins[static_cast<std::size_t>(bin)];
        if (seen >= rank) {
            const double edge = (bin + 1) * binSeconds;
            // A lone frame of 16.004 ms lies in bin 1600, whose upper edge is 16.01 ms; the cap
            // keeps the percentile from exceeding the maximum printed beside it.
            return edge < statistics.maxSeconds ? edge : statistics.maxSeconds;
        }
    }
    return statistics.maxSeconds;
}

} // namespace

void startFrameStatistics() {
    statistics.frames = statistics.timedFrames = 0;
    statistics.firstSeconds = statistics.totalSeconds = statistics.maxSeconds = 0.0;
    statistics.bins.fill(0);
    statistics.last = Clock::now();
}

void countFrameTime() {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - statistics.last).count();
    // The same reading ends this frame and starts the next, so no time falls between two frames.
    statistics.last = now;
    if (++statistics.frames == 1) {
        statistics.firstSeconds = seconds; // the warm-up: shaders, textures, the driver's start
        return;
    }
    ++statistics.timedFrames;
    statistics.totalSeconds += seconds;
    statistics.maxSeconds = seconds > statistics.maxSeconds ? seconds : statistics.maxSeconds;
    int bin = static_cast<int>(seconds / binSeconds);
    bin = bin < 0 ? 0 : (bin >= binCount ? binCount - 1 : bin);
    ++statistics.bins[static_cast<std::size_t>(bin)];
}

void skipFrameTime() {
    statistics.last = Clock::now();
}

std::string frameStatisticsText(StatsFormat format) {
    // Frames over total time, not the mean of single rates: 10 ms and 30 ms give 2 / 0.04 = 50.
    const double fps = statistics.totalSeconds > 0.0
                           ? static_cast<double>(statistics.timedFrames) / statistics.totalSeconds
                           : 0.0;
    const double p50 = percentileSeconds(0.50) * 1000.0;
    const double p90 = percentileSeconds(0.90) * 1000.0;
    const double p99 = percentileSeconds(0.99) * 1000.0;
    const double max = statistics.maxSeconds * 1000.0;
    // Both patterns take the same arguments in the same order, so a change to one must be made to
    // the other and to the call.
    const char* pattern =
        format == StatsFormat::Json
            ? "{\"frames\":%lld,\"mean_fps\":%.2f,\"p50_ms\":%.2f,\"p90_ms\":%.2f,"
              "\"p99_ms\":%.2f,\"max_ms\":%.2f,\"first_ms\":%.2f}"
            : "frames=%lld mean_fps=%.2f p50_ms=%.2f p90_ms=%.2f p99_ms=%.2f max_ms=%.2f "
              "first_ms=%.2f";
    char text[256];
    std::snprintf(text, sizeof text, pattern, static_cast<long long>(statistics.frames), fps, p50,
                  p90, p99, max, statistics.firstSeconds * 1000.0);
    return text;
}
