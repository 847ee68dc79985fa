// Full screen and back in the real program, on the bare X server and under a
// window manager (openbox): the first placement centres the client area, and
// every return from full screen gives back the frame (_NET_FRAME_EXTENTS), the
// window states (_NET_WM_STATE: not above, not full screen) and the client
// rectangle the window had before, round trip after round trip. Screenshots of
// the whole screen before and after are kept in e2e_screenshots/.
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace {

struct WindowState {
    e2e::WindowGeometry client;
    std::vector<long> frame;
    std::vector<std::string> states;
};

bool operator==(const WindowState& a, const WindowState& b) {
    return a.client.x == b.client.x && a.client.y == b.client.y &&
           a.client.width == b.client.width && a.client.height == b.client.height &&
           a.frame == b.frame && a.states == b.states;
}

std::ostream& operator<<(std::ostream& out, const WindowState& s) {
    out << "client " << s.client.x << "," << s.client.y << " " << s.client.width << "x"
        << s.client.height << ", frame";
    for (long width : s.frame) {
        out << " " << width;
    }
    out << ", states";
    for (const std::string& state : s.states) {
        out << " " << state;
    }
    return out;
}

bool has(const std::vector<std::string>& states, const std::string& state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

class FullScreenRoundTrip : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok()) << "Xvfb did not start";
        if (underWindowManager()) {
            ASSERT_TRUE(screen_.startWindowManager()) << "openbox did not start";
        }
        program_ = std::make_unique<e2e::Program>(screen_);
        ASSERT_NE(program_->waitForWindow(), 0u) << program_->output();
        program_->focusProgram();
        ASSERT_TRUE(waitForFirstFrame()) << program_->output();
    }

    // The status page is on the screen: the first frame, in which the
    // keyboard is created, is over (a key before it would be lost).
    bool waitForFirstFrame() const {
        const std::string path = screenshotFolder() + "/full_screen_" + name() + "_start.png";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<sceneimage::ScreenImage> image =
                program_->windowScreenshot(path) ? sceneimage::readImage(path) : std::nullopt;
            if (image &&
                sceneimage::countPixels(*image, {0, 0, 420, 240}, sceneimage::isHudYellow) > 400) {
                e2e::pause(0.5);
                return true;
            }
            e2e::pause(0.5);
        }
        return false;
    }

    void TearDown() override {
        if (program_ && program_->running()) {
            program_->focusProgram();
            program_->press("Escape", 0.3);
            EXPECT_EQ(program_->waitForExit(15.0), 0) << program_->output();
        }
    }

    bool underWindowManager() const { return GetParam(); }
    std::string name() const { return underWindowManager() ? "openbox" : "bare_server"; }

    WindowState read() const {
        WindowState state;
        state.client = program_->clientGeometry().value_or(e2e::WindowGeometry{-1, -1, 0, 0});
        state.frame = program_->frameExtents();
        state.states = program_->windowStates();
        return state;
    }

    // Reads the window until done() holds for it (the program acts in its
    // next frame, which is slow on a busy machine, and the window manager
    // answers in its own time), at most twenty seconds, then lets a few frames
    // pass as a person would before the next key; the last state read.
    template <typename Done> WindowState readUntil(Done done) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        WindowState state = read();
        while (!done(state) && std::chrono::steady_clock::now() < deadline) {
            e2e::pause(0.1);
            state = read();
        }
        e2e::pause(1.0);
        return read();
    }

    static std::string screenshotFolder() {
        const std::string folder = std::string(VANTOREL_BINARY_ROOT) + "/e2e_screenshots";
        std::filesystem::create_directories(folder);
        return folder;
    }

    void shootScreen(const std::string& what) const {
        EXPECT_TRUE(program_->screenshot(screenshotFolder() + "/full_screen_" + name() + "_" +
                                         what + ".png"));
    }

    e2e::VirtualScreen screen_;
    std::unique_ptr<e2e::Program> program_;
};

TEST_P(FullScreenRoundTrip, EachReturnGivesBackTheFrameTheStatesAndTheClientRectangle) {
    const WindowState before = read();
    EXPECT_EQ(before.client.x, 480) << "the client area is centred: " << before;
    EXPECT_EQ(before.client.y, 270) << before;
    EXPECT_EQ(before.client.width, 960);
    EXPECT_EQ(before.client.height, 540);
    EXPECT_FALSE(has(before.states, "_NET_WM_STATE_ABOVE")) << before;
    if (underWindowManager()) {
        ASSERT_EQ(before.frame.size(), 4u) << "framed: " << before;
        EXPECT_GT(before.frame[2], 0) << "a title bar: " << before;
    } else {
        EXPECT_TRUE(before.frame.empty()) << before;
    }
    shootScreen("before");

    for (int round = 1; round <= 2; ++round) {
        program_->press("alt+Return", 0.5);
        const WindowState full = readUntil([](const WindowState& s) {
            return s.client.x == 0 && s.client.y == 0 && s.client.width == 1920;
        });
        EXPECT_EQ(full.client.x, 0) << "round " << round << ": " << full;
        EXPECT_EQ(full.client.y, 0) << full;
        EXPECT_EQ(full.client.width, 1920) << full;
        EXPECT_EQ(full.client.height, 1080) << full;
        if (underWindowManager()) {
            EXPECT_TRUE(has(full.states, "_NET_WM_STATE_FULLSCREEN")) << full;
        }
        if (round == 1) {
            shootScreen("full");
        }

        program_->press("alt+Return", 0.5);
        const WindowState back = readUntil([&](const WindowState& s) { return s == before; });
        EXPECT_EQ(back, before) << "round " << round;
    }
    shootScreen("after");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FullScreenRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderOpenbox" : "OnTheBareServer";
                         });

} // namespace
