// The committed benchmark tour is what its generator writes today, and
// --screen writes the same tour for another screen (the web benchmark's).
#include "platform/session/session_reader.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A file that cannot be opened gives an empty string rather than an error, so a caller comparing
// two files must first check that one of them has bytes.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BenchTourRegeneration, TheGeneratorWritesTheCommittedTour) {
    const std::string out = (programScratchFolder() / "tour.vses").string();
    // The single quotes keep a path with spaces as one shell argument; neither path may contain a
    // single quote itself.
    const std::string command = std::string("'") + BENCH_TOUR_GENERATOR + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string committed = fileBytes(VANTOREL_SOURCE_ROOT "/bench/tour/tour.vses");
    // Without this check, a missing recording and an empty output would compare equal and pass.
    ASSERT_FALSE(committed.empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints the hint below instead of two binary
    // strings.
    EXPECT_TRUE(fileBytes(out) == committed)
        << "bench/tour/tour.vses is stale: cmake --build <build dir> --target "
           "vantorel_regenerate_bench_tour, then commit it";
    std::remove(out.c_str());
}

// An event's contents (its key changes by value, not by where they lie).
std::string eventText(const session::Event& e) {
    std::string text = std::to_string(static_cast<int>(e.tag)) + " " + std::to_string(e.value) +
                       " " + std::to_string(e.ok) + " " + std::to_string(e.result) + " keys";
    // Each key change takes two entries in keyChanges: a count of 3 reads indices 0 to 5.
    for (int i = 0; i < 2 * e.keyChangeCount; ++i) {
        text += " " + std::to_string(e.keyChanges[i]);
    }
    text += " mouse " + std::to_string(e.mouse[0]) + " " + std::to_string(e.mouse[1]) + " " +
            std::to_string(e.mouse[2]);
    for (std::uint8_t button : e.buttons) {
        text += " " + std::to_string(button);
    }
    return text + " message " + std::to_string(e.message) + " " + std::to_string(e.wParam) + " " +
           std::to_string(e.lParam) + " checksum " + std::to_string(e.checksum);
}

// The arguments go to the shell as they are, so callers quote paths themselves. Standard error is
// dropped, which also hides the messages of runs meant to fail.
std::string generate(const std::string& arguments) {
    return std::string("'") + BENCH_TOUR_GENERATOR + "' " + arguments + " 2>/dev/null";
}

TEST(BenchTourRegeneration, ScreenWritesTheSameStepsForThatScreen) {
    const std::string out = (programScratchFolder() / "tour-web.vses").string();
    ASSERT_EQ(std::system(generate("'" + out + "' --screen 1920x1080").c_str()), 0);
    session::SessionReader web, committed;
    ASSERT_TRUE(web.load(out.c_str()));
    ASSERT_TRUE(committed.load(VANTOREL_SOURCE_ROOT "/bench/tour/tour.vses"));
    const session::FileHeader& h = web.header();
    // The client area is expected to be half the screen each way: 1920x1080 gives 960x540.
    EXPECT_EQ(h.clientWidth, 960);
    EXPECT_EQ(h.clientHeight, 540);
    EXPECT_EQ(h.screenWidth, 1920);
    EXPECT_EQ(h.screenHeight, 1080);
    // The same events in the same order: only the header differs.
    session::Event a, b;
    int events = 0;
    while (committed.next(a)) {
        ASSERT_TRUE(web.next(b)) << "the web tour ends after " << events << " events";
        ASSERT_EQ(eventText(b), eventText(a)) << "event " << events;
        ++events;
    }
    // The loop ends with the committed tour, so extra events in the web tour would show only here.
    EXPECT_FALSE(web.next(b));
    // Guards against both readers stopping early, when the loop would have compared little or
    // nothing.
    EXPECT_GT(events, 998);
    std::remove(out.c_str());
}

TEST(BenchTourRegeneration, AScreenItCannotReadIsRefused) {
    const std::string out = (programScratchFolder() / "tour-bad.vses").string();
    // clang-format off
    for (const char* screen : {"19x", "1920", "0x1080", "1920x1080x", "axb", "99999x1080"}) {
        // In order: no height, no separator, zero width, trailing text, no digits, too large a
        // width. Any nonzero status counts as a refusal.
        EXPECT_NE(std::system(generate("'" + out + "' --screen '" + screen + "'").c_str()), 0) << screen;
    }
    // clang-format on
}

} // namespace
