// Quick taps reach the real program: xdotool's `key` presses and releases at
// once, so the key is up again before the program's next once-a-frame read.
// Three programs run at once, each on its own X server; their main threads are
// bound to the same lowest processor, so frames are slow, as on a busy machine.
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int copies = 3;
constexpr sceneimage::Area helpOnlyLines{0, 260, 290, 470}; // below the status page's text

struct Copy {
    std::unique_ptr<e2e::VirtualScreen> screen;
    std::unique_ptr<e2e::Program> program;
};

class KeyTapsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < copies; ++i) {
            Copy copy;
            copy.screen = std::make_unique<e2e::VirtualScreen>();
            ASSERT_TRUE(copy.screen->ok()) << "Xvfb did not start";
            copy.program = std::make_unique<e2e::Program>(*copy.screen);
            running_.push_back(std::move(copy));
        }
        for (Copy& copy : running_) {
            ASSERT_NE(copy.program->waitForWindow(), 0u) << copy.program->output();
            copy.program->focusProgram();
        }
        e2e::pause(2.0); // start-up is over and frames are running
    }

    // Whether the help page is on the screen of this copy.
    bool showsHelp(int index) {
        const std::string folder = std::string(VANTOREL_BINARY_ROOT) + "/e2e_screenshots";
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/key_tap_" + std::to_string(index) + ".png";
        EXPECT_TRUE(running_[index].program->windowScreenshot(path));
        const std::optional<sceneimage::ScreenImage> image = sceneimage::readImage(path);
        return image &&
               sceneimage::countPixels(*image, helpOnlyLines, sceneimage::isHudYellow) > 1000;
    }

    std::vector<Copy> running_;
};

TEST_F(KeyTapsTest, EveryTapOfHTogglesTheHelpPageAndATapOfEscapeEndsTheProgram) {
    constexpr int taps = 10;
    std::vector<int> seen(copies, 0);
    for (int tap = 1; tap <= taps; ++tap) {
        for (Copy& copy : running_) {
            ASSERT_TRUE(copy.program->key("h"));
        }
        e2e::pause(1.0); // several frames, however slow
        for (int i = 0; i < copies; ++i) {
            const bool expected = tap % 2 == 1;
            if (showsHelp(i) == expected) {
                ++seen[i];
            } else {
                // Put it back in step so that one lost tap counts once.
                ASSERT_TRUE(running_[i].program->press("h", 0.5));
                e2e::pause(0.5);
            }
        }
    }
    for (int i = 0; i < copies; ++i) {
        EXPECT_EQ(seen[i], taps) << "taps of H seen by copy " << i;
    }
    for (Copy& copy : running_) {
        ASSERT_TRUE(copy.program->key("Escape"));
    }
    for (Copy& copy : running_) {
        EXPECT_EQ(copy.program->waitForExit(15.0), 0) << copy.program->output();
    }
}

} // namespace
