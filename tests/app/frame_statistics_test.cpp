// The first frame (the warm-up) is reported on its own and kept out of the
// run's mean, percentiles and longest frame.
#include "app/frame_statistics.h"

#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <thread>

namespace {

// Reads the number after the first "key=" in the text; std::stod stops at the first character that
// cannot continue it. A missing key gives -1, which fails the equality and lower-bound checks
// below.
double valueOf(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key + "=");
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size() + 1));
}

TEST(FrameStatistics, TheFirstFrameIsReportedApartAndLeftOutOfTheRest) {
    startFrameStatistics();
    // sleep_for waits at least the time asked for, so 300 ms is a firm lower bound for the first
    // frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a slow warm-up
    countFrameTime();
    for (int i = 0; i < 20; ++i) {
        countFrameTime(); // frames with nothing to do
    }
    const std::string line = frameStatisticsText(StatsFormat::Line);
    // The frame count still includes the warm-up: 1 + 20 = 21.
    EXPECT_EQ(valueOf(line, "frames"), 21.0) << line;
    EXPECT_GE(valueOf(line, "first_ms"), 300.0) << line;
    EXPECT_LT(valueOf(line, "max_ms"), 300.0) << line;
    EXPECT_LT(valueOf(line, "p99_ms"), 300.0) << line;
    // Frames of 300 ms each would give 1000 / 300, about 3.3 per second.
    EXPECT_GT(valueOf(line, "mean_fps"), 1000.0 / 300.0) << line;

    const std::string json = frameStatisticsText(StatsFormat::Json);
    EXPECT_NE(json.find("\"first_ms\":"), std::string::npos) << json;
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.back(), '}');
}

TEST(FrameStatistics, ARunOfOneFrameHasOnlyItsFirst) {
    startFrameStatistics();
    countFrameTime();
    const std::string line = frameStatisticsText(StatsFormat::Line);
    EXPECT_EQ(valueOf(line, "frames"), 1.0) << line;
    // With no frame after the first, the maximum and the mean are reported as exactly 0.
    EXPECT_EQ(valueOf(line, "max_ms"), 0.0) << line;
    EXPECT_EQ(valueOf(line, "mean_fps"), 0.0) << line;
    EXPECT_GE(valueOf(line, "first_ms"), 0.0) << line;
}

} // namespace
