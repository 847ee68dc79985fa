// The plain-OpenGL loop issues the draws the program issued: the benchmark
// tour captured from the program and played by the loop gives the program's
// own pictures, byte for byte, at frames across the tour (the ship in Orbit,
// First Person, Flight rolled, parallax, no colour map, the help page, full
// screen, the end).
#include "tests/e2e/harness.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string tempPath(const std::string& name) {
    return (programScratchFolder() / name).string();
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::vector<int> shotFrames = {60, 200, 450, 550, 610, 680, 800, 998};

std::vector<std::string> screenshots(const std::string& prefix) {
    std::vector<std::string> arguments;
    for (int frame : shotFrames) {
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(frame) + ":" +
                            tempPath(prefix + std::to_string(frame) + ".png"));
    }
    return arguments;
}

TEST(PlainGlTour, TheLoopDrawsTheProgramsPicturesOfTheTour) {
    e2e::VirtualScreen screen(1280, 720);
    ASSERT_TRUE(screen.ok());
    const std::string tour = e2e::repositoryRoot() + "/bench/tour/tour.vses";
    const std::string list = tempPath("tour.drawlist");
    std::string output;
    ASSERT_EQ(
        e2e::runCommand(screen.display(), {VANTOREL_PLAIN_GL_TOUR, "capture", tour, list}, &output),
        0)
        << output;

    std::vector<std::string> program{e2e::programPath(), "--replay", tour};
    const std::vector<std::string> programShots = screenshots("program-");
    program.insert(program.end(), programShots.begin(), programShots.end());
    ASSERT_EQ(e2e::runCommand(screen.display(), program, &output), 0) << output;

    std::vector<std::string> loop{VANTOREL_PLAIN_GL_TOUR, "play", list};
    const std::vector<std::string> loopShots = screenshots("loop-");
    loop.insert(loop.end(), loopShots.begin(), loopShots.end());
    ASSERT_EQ(e2e::runCommand(screen.display(), loop, &output), 0) << output;
    EXPECT_NE(output.find("frames=998 "), std::string::npos) << output;

    for (int frame : shotFrames) {
        const std::string expected =
            fileBytes(tempPath("program-" + std::to_string(frame) + ".png"));
        ASSERT_GT(expected.size(), 1000u) << "frame " << frame;
        // Compared whole; a difference would print two PNG files' bytes.
        EXPECT_TRUE(fileBytes(tempPath("loop-" + std::to_string(frame) + ".png")) == expected)
            << "the plain loop's frame " << frame << " differs from the program's";
    }
    std::remove(list.c_str()); // some tens of megabytes
}

TEST(PlainGlTour, ADamagedListIsRefusedWithItsReason) {
    e2e::VirtualScreen screen(1280, 720);
    ASSERT_TRUE(screen.ok());
    const std::string list = tempPath("damaged.drawlist");
    std::ofstream(list, std::ios::binary) << "VDRAWLS1 and then nothing sensible";
    std::string output;
    EXPECT_EQ(e2e::runCommand(screen.display(), {VANTOREL_PLAIN_GL_TOUR, "play", list}, &output),
              1);
    EXPECT_NE(output.find("cut short or damaged"), std::string::npos) << output;
}

} // namespace
