// The everyday uses of the real program on each Linux desktop it opens on: X11
// (the private Xvfb) and Wayland (weston on that Xvfb, the program with
// SDL_VIDEODRIVER=wayland and no DISPLAY). One set of cases, run on both: the
// first frame with the status page, H for the help page, a behaviour key, the
// mouse and the wheel turning and zooming the view, Alt+Enter and back, the
// focus going to another window and back, ESC. On Wayland also the close box of
// the title bar the program draws there.
// And a Wayland socket without a compositor behind it: the no-display line,
// not a wait. Screenshots are kept in the build folder (e2e_screenshots/).
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"
#include "tests/support/scratch_folder.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

using sceneimage::Area;
using sceneimage::ScreenImage;

// Regions of the 960 x 540 window.
constexpr Area statusLines{0, 0, 420, 240};     // where the status page's text lies
constexpr Area helpOnlyLines{0, 260, 290, 470}; // lines only the help page reaches
constexpr Area sceneMiddle{300, 120, 960, 540}; // right of and below most text

enum class Desktop { X11, Wayland };

std::string screenshotFolder() {
    const std::string folder = std::string(VANTOREL_BINARY_ROOT) + "/e2e_screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

class OnEachDesktop : public ::testing::TestWithParam<Desktop> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok()) << "Xvfb did not start";
        if (GetParam() == Desktop::Wayland) {
            compositor_ = std::make_unique<e2e::Compositor>(screen_);
            ASSERT_TRUE(compositor_->ok()) << "weston did not start:\n" << compositor_->log();
            // No title bar drawn by the program itself (libdecor), so that
            // what is found on weston's desktop is the client area; the
            // title bar's close box has its own case below.
            program_ = std::make_unique<e2e::Program>(
                *compositor_, std::vector<std::string>{"SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=0"});
        } else {
            program_ = std::make_unique<e2e::Program>(screen_);
        }
        ASSERT_NE(program_->waitForWindow(60.0), 0u) << program_->output();
        ASSERT_TRUE(program_->focusProgram());
        ASSERT_TRUE(waitForStatusPage()) << program_->output();
    }

    void TearDown() override {
        if (program_ && program_->running()) {
            program_->focusProgram();
            program_->press("Escape", 0.3);
            EXPECT_EQ(program_->waitForExit(15.0), 0) << program_->output();
        }
    }

    // The status page is in the window: the first frame, in which the
    // keyboard and the mouse are created, is over.
    bool waitForStatusPage() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && program_->running()) {
            const ScreenImage image = shoot("start");
            if (sceneimage::countPixels(image, statusLines, sceneimage::isHudYellow) > 400) {
                e2e::pause(1.0);
                return true;
            }
            e2e::pause(0.5);
        }
        return false;
    }

    std::string name(const std::string& what) const {
        return std::string("desktop_") + (GetParam() == Desktop::Wayland ? "wayland_" : "x11_") +
               what;
    }

    ScreenImage shoot(const std::string& what) const {
        const std::string path = screenshotFolder() + "/" + name(what) + ".png";
        std::optional<ScreenImage> image =
            program_->windowScreenshot(path) ? sceneimage::readImage(path) : std::nullopt;
        return image ? *image : ScreenImage(1, 1, {0, 0, 0});
    }

    // Holds the keys long enough for a frame's poll to see them, then lets a
    // few frames pass.
    void press(const std::string& keys, double settle = 0.8) {
        ASSERT_TRUE(program_->keyDown(keys)) << keys;
        e2e::pause(0.3);
        ASSERT_TRUE(program_->keyUp(keys)) << keys;
        e2e::pause(settle);
    }

    // Reads the client area until it is the wanted one (the program acts in
    // its next frame, the window system in its own time), twenty seconds at
    // most; the last one read.
    e2e::WindowGeometry clientAreaOnceItIs(int x, int y, int width, int height) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        e2e::WindowGeometry area{-1, -1, 0, 0};
        while (std::chrono::steady_clock::now() < deadline) {
            area = program_->clientGeometry().value_or(e2e::WindowGeometry{-1, -1, 0, 0});
            if (area.x == x && area.y == y && area.width == width && area.height == height) {
                break;
            }
            e2e::pause(0.2);
        }
        return area;
    }

    static int shipPixels(const ScreenImage& image) {
        return sceneimage::countPixels(image, sceneMiddle, sceneimage::isShipColour);
    }
    static int helpPixels(const ScreenImage& image) {
        return sceneimage::countPixels(image, helpOnlyLines, sceneimage::isHudYellow);
    }

    // In this order, so that the program goes first, then weston, then Xvfb.
    e2e::VirtualScreen screen_;
    std::unique_ptr<e2e::Compositor> compositor_;
    std::unique_ptr<e2e::Program> program_;
};

TEST_P(OnEachDesktop, TheFirstFrameShowsTheStatusPageAndTheShipAndHShowsTheHelp) {
    const ScreenImage start = shoot("status_page");
    ASSERT_EQ(start.width(), 960);
    ASSERT_EQ(start.height(), 540);
    EXPECT_GT(sceneimage::countPixels(start, statusLines, sceneimage::isHudYellow), 400);
    EXPECT_EQ(helpPixels(start), 0) << "the status page is short";
    EXPECT_GT(shipPixels(start), 500) << "the ship";

    press("h");
    EXPECT_GT(helpPixels(shoot("help_page")), 1000) << "the help page is long";
    press("h");
    EXPECT_EQ(helpPixels(shoot("status_page_again")), 0);
}

TEST_P(OnEachDesktop, ABehaviourKeyLeavesOrbitAndItsKeyComesBack) {
    ASSERT_GT(shipPixels(shoot("orbit")), 500);
    press("1");                             // First Person: the ship is only drawn in Orbit
    ASSERT_TRUE(program_->press("s", 1.5)); // back away, so that the ship would be in view
    e2e::pause(0.5);
    const ScreenImage firstPerson = shoot("first_person");
    EXPECT_EQ(shipPixels(firstPerson), 0);
    EXPECT_GT(sceneimage::meanColour(firstPerson, {300, 300, 960, 540}).r, 15)
        << "the floor is drawn";
    press("4");
    EXPECT_GT(shipPixels(shoot("orbit_again")), 500);
}

TEST_P(OnEachDesktop, TheMouseTurnsTheViewAndTheWheelZooms) {
    const ScreenImage start = shoot("mouse_before");
    const int shipAtStart = shipPixels(start);
    ASSERT_TRUE(program_->wheel(1));
    e2e::pause(0.6);
    EXPECT_GT(shipPixels(shoot("wheel_closer")), shipAtStart * 1.2)
        << "a step forward brings the ship closer";
    ASSERT_TRUE(program_->wheel(-1));
    e2e::pause(0.6);
    const ScreenImage back = shoot("wheel_back");

    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(program_->moveMouseBy(40, 0));
        e2e::pause(0.05);
    }
    e2e::pause(0.6);
    EXPECT_GT(sceneimage::meanDifference(back, shoot("mouse_turned"), sceneMiddle), 3.0)
        << "the view turned";
}

TEST_P(OnEachDesktop, AltEnterFillsTheScreenAndASecondGivesTheWindowBack) {
    const std::optional<e2e::WindowGeometry> windowed = program_->clientGeometry();
    ASSERT_TRUE(windowed.has_value());
    ASSERT_EQ(windowed->width, 960);
    ASSERT_EQ(windowed->height, 540);

    press("alt+Return");
    const e2e::WindowGeometry full = clientAreaOnceItIs(0, 0, 1920, 1080);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 1920);
    EXPECT_EQ(full.height, 1080);
    const std::string path = screenshotFolder() + "/" + name("full_screen") + ".png";
    ASSERT_TRUE(program_->screenshot(path));
    const std::optional<ScreenImage> screen = sceneimage::readImage(path);
    ASSERT_TRUE(screen.has_value());
    EXPECT_GT(sceneimage::countPixels(*screen, statusLines, sceneimage::isHudYellow), 400)
        << "the text at the screen's corner";
    EXPECT_GT(sceneimage::countPixels(*screen, {1500, 800, 1920, 1080},
                                      [](const sceneimage::Pixel& p) {
                                          return p.r + p.g + p.b > 30 && p.b < p.r + 60;
                                      }),
              1000)
        << "the scene reaches the screen's far corner";

    press("alt+Return");
    const e2e::WindowGeometry back =
        clientAreaOnceItIs(windowed->x, windowed->y, windowed->width, windowed->height);
    EXPECT_EQ(back.x, windowed->x);
    EXPECT_EQ(back.y, windowed->y);
    EXPECT_EQ(back.width, 960);
    EXPECT_EQ(back.height, 540);
    EXPECT_GT(shipPixels(shoot("windowed_again")), 500);
}

// A quick hand: Alt+Enter tapped at once (the compositor may hand the four
// events over in two batches, between two frames' reads), and Alt let go
// before Enter a moment after Enter went down. Each switches, every time.
TEST_P(OnEachDesktop, AltEnterTappedQuicklyOrWithAltLetGoFirstSwitchesEveryTime) {
    const std::optional<e2e::WindowGeometry> windowed = program_->clientGeometry();
    ASSERT_TRUE(windowed.has_value());
    struct Chord {
        const char* what;
        std::vector<std::string> steps;
    };
    const Chord chords[] = {
        {"a quick tap", {"key", "alt+Return"}},
        {"Alt let go first",
         {"keydown", "alt", "sleep", "0.2", "keydown", "Return", "keyup", "alt", "keyup",
          "Return"}},
    };
    bool full = false;
    for (int round = 0; round < 3; ++round) {
        for (const Chord& chord : chords) {
            ASSERT_TRUE(program_->keySequence(chord.steps)) << chord.what;
            full = !full;
            const e2e::WindowGeometry area =
                full ? clientAreaOnceItIs(0, 0, 1920, 1080)
                     : clientAreaOnceItIs(windowed->x, windowed->y, 960, 540);
            EXPECT_EQ(area.width, full ? 1920 : 960)
                << chord.what << ", round " << round << ": " << (full ? "full screen" : "back");
            if (area.width != (full ? 1920 : 960)) {
                return; // the rest would only repeat the miss
            }
            e2e::pause(0.5);
        }
    }
}

TEST_P(OnEachDesktop, WithoutTheFocusItWaitsAndWithItBackItDrawsAndTakesKeys) {
    const auto processorShare = [&](double seconds) {
        const double before = program_->cpuSeconds();
        e2e::pause(seconds);
        return (program_->cpuSeconds() - before) / seconds;
    };
    ASSERT_TRUE(program_->focusElsewhere());
    e2e::pause(1.0);
    const double unfocused = processorShare(2.0);
    press("h"); // typed into the other window
    EXPECT_EQ(helpPixels(shoot("unfocused")), 0) << "a key for another window reached it";

    ASSERT_TRUE(program_->focusProgram());
    e2e::pause(1.0);
    const double focused = processorShare(2.0);
    EXPECT_LT(unfocused, 0.05) << "waits for messages while inactive";
    EXPECT_GT(focused, 4.0 * unfocused) << "draws frames back to back while active";
    press("h");
    EXPECT_GT(helpPixels(shoot("focused_again")), 1000) << "the keyboard is taken back";
}

TEST_P(OnEachDesktop, EscapeEndsItWithExitCodeZero) {
    // Held until the program has ended, however slow its frames are.
    ASSERT_TRUE(program_->keyDown("Escape"));
    const std::optional<int> exitCode = program_->waitForExit(15.0);
    program_->keyUp("Escape");
    EXPECT_EQ(exitCode, 0) << program_->output();
}

INSTANTIATE_TEST_SUITE_P(Desktops, OnEachDesktop, ::testing::Values(Desktop::X11, Desktop::Wayland),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return info.param == Desktop::Wayland ? "Wayland" : "X11";
                         });

// weston's X11 back end drops a FocusIn whose KeymapNotify it reads later,
// which a loaded machine makes likely: its keyboard then has no window while
// the X focus stays on weston's, and focusing weston's window again changes
// nothing. Handing the focus back must still bring the program the keyboard.
class AfterWestonMissedAFocusIn : public OnEachDesktop {};

TEST_P(AfterWestonMissedAFocusIn, HandingTheFocusBackGivesItTheKeyboard) {
    ASSERT_TRUE(compositor_->loseKeyboard());
    e2e::pause(1.0);
    ASSERT_TRUE(program_->focusProgram());
    e2e::pause(1.0);
    press("h");
    EXPECT_GT(helpPixels(shoot("keyboard_back")), 1000) << "the keyboard is taken back";
}

INSTANTIATE_TEST_SUITE_P(Desktops, AfterWestonMissedAFocusIn, ::testing::Values(Desktop::Wayland),
                         [](const ::testing::TestParamInfo<Desktop>&) { return "Wayland"; });

// On Wayland the title bar and its close box are drawn by the program (SDL
// through libdecor) and weston hands them the pointer. While the program has
// the focus its pointer is locked (relative motion), as on X11, so the focus
// goes elsewhere first. The X pointer then leaves weston's window (over the
// harness's decoy window in the top-left corner) and comes back at the close
// box, where weston takes up the pointer's position.
TEST(WaylandTitleBar, ItsCloseBoxEndsTheProgramWithExitCodeZero) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
    e2e::Compositor compositor(screen);
    ASSERT_TRUE(compositor.ok()) << compositor.log();
    e2e::Program program(compositor);
    ASSERT_NE(program.waitForWindow(60.0), 0u) << program.output();
    ASSERT_TRUE(program.focusProgram());
    e2e::pause(3.0); // frames, the mouse acquired
    ASSERT_TRUE(program.focusElsewhere());
    e2e::pause(1.0);
    const std::optional<e2e::WindowGeometry> frame = program.clientGeometry();
    ASSERT_TRUE(frame.has_value());
    const int titleBar = frame->height - 540; // above the 960 x 540 client area
    ASSERT_GT(titleBar, 10) << "a title bar: " << frame->width << "x" << frame->height;
    ASSERT_TRUE(program.screenshot(screenshotFolder() + "/desktop_wayland_title_bar.png"));
    const std::string closeX = std::to_string(frame->x + frame->width - titleBar * 3 / 4);
    const std::string closeY = std::to_string(frame->y + titleBar / 2);
    ASSERT_EQ(e2e::runCommand(screen.display(), {"xdotool", "mousemove", "10", "10"}), 0);
    e2e::pause(0.3);
    ASSERT_EQ(e2e::runCommand(screen.display(), {"xdotool", "mousemove", closeX, closeY}), 0);
    e2e::pause(0.3);
    ASSERT_TRUE(program.click(1));
    EXPECT_EQ(program.waitForExit(10.0), 0) << program.output();
}

// A private runtime folder (mode 0700) holding the sockets of the cases below.
class RuntimeFolder {
  public:
    RuntimeFolder() = default;
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    ScratchFolder folder_{"vantorel-runtime"}; // made 0700
    std::string path_ = folder_.path().string();
};

// A socket bound at path; listening (it takes connections and never answers)
// or closed at once (a file left behind by a compositor that is gone).
int bindSocket(const std::string& path, bool listening) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (listening && listen(fd, 8) != 0)) {
        return -1;
    }
    if (!listening) {
        close(fd);
        return 0;
    }
    return fd;
}

TEST(WaylandWithoutACompositor, ItSaysThereIsNoDisplayAndEndsWithinFiveSeconds) {
    RuntimeFolder runtime;
    ASSERT_FALSE(runtime.path().empty());
    const int listening = bindSocket(runtime.path() + "/silent", true);
    ASSERT_GE(listening, 0);
    ASSERT_EQ(bindSocket(runtime.path() + "/left-behind", false), 0);
    struct Case {
        const char* what;
        const char* socket;
        bool askForWayland; // SDL_VIDEODRIVER=wayland
    };
    // clang-format off
    const Case cases[] = {
        {"a socket that takes the connection and never answers", "silent", false},
        {"the same, with the Wayland driver asked for", "silent", true},
        {"a socket file nobody listens on", "left-behind", false},
        {"the same, with the Wayland driver asked for", "left-behind", true},
        {"no socket at all", "absent", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime.path(),
                                             std::string("WAYLAND_DISPLAY=") + c.socket};
        if (c.askForWayland) {
            environment.emplace_back("SDL_VIDEODRIVER=wayland");
        }
        e2e::Program program(std::string(), environment); // no DISPLAY
        const std::optional<int> exitCode = program.waitForExit(5.0);
        const std::string output = program.output();
        EXPECT_EQ(exitCode, 1) << c.what << ": the start-up failure's code, within 5 s\n" << output;
        const std::size_t at = output.find("No display found: ");
        EXPECT_NE(at, std::string::npos) << c.what << ":\n" << output;
        EXPECT_EQ(output.find("No display found", at + 1), std::string::npos)
            << c.what << ": one line:\n"
            << output;
    }
    close(listening);
}

} // namespace

namespace {

// A Wayland socket that answers the first request on its first connection
// (the program's check that a compositor is there) and then says nothing on
// any connection (SDL's own): a compositor that stalled after its first reply.
class StallingCompositor {
  public:
    explicit StallingCompositor(int listening) : listening_(listening) {
        server_ = std::thread([this] { serve(); });
    }
    ~StallingCompositor() {
        stop_ = true;
        server_.join();
        for (int fd : connections_) {
            close(fd);
        }
    }
    StallingCompositor(const StallingCompositor&) = delete;
    StallingCompositor& operator=(const StallingCompositor&) = delete;

  private:
    void serve() {
        while (!stop_) {
            pollfd wanted{listening_, POLLIN, 0};
            if (poll(&wanted, 1, 100) <= 0) {
                continue;
            }
            const int fd = accept(listening_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            connections_.push_back(fd);
            if (connections_.size() == 1) {
                char request[12];
                if (recv(fd, request, sizeof request, MSG_WAITALL) == sizeof request) {
                    // wl_callback 2, event 0 (done), 12 bytes, serial 0
                    const std::uint32_t done[3] = {2u, 12u << 16, 0u};
                    send(fd, done, sizeof done, MSG_NOSIGNAL);
                }
            }
        }
    }

    int listening_;
    std::atomic<bool> stop_{false};
    std::vector<int> connections_;
    std::thread server_;
};

} // namespace

TEST(WaylandCompositorThatStalls, AfterItsFirstReplyTheProgramSaysThereIsNoDisplay) {
    RuntimeFolder runtime;
    ASSERT_FALSE(runtime.path().empty());
    const int listening = bindSocket(runtime.path() + "/stalling", true);
    ASSERT_GE(listening, 0);
    {
        const StallingCompositor compositor(listening);
        e2e::Program program(std::string(),
                             {"XDG_RUNTIME_DIR=" + runtime.path(), "WAYLAND_DISPLAY=stalling",
                              "SDL_VIDEODRIVER=wayland"});
        const std::optional<int> exitCode = program.waitForExit(20.0);
        const std::string output = program.output();
        EXPECT_EQ(exitCode, 1) << "the start-up failure's code, within 20 s\n" << output;
        const std::size_t at = output.find("No display found: ");
        EXPECT_NE(at, std::string::npos) << output;
        EXPECT_NE(output.find("did not answer within 10 s", at), std::string::npos) << output;
        EXPECT_EQ(output.find("No display found", at + 1), std::string::npos) << "one line:\n"
                                                                              << output;
    }
    close(listening);
}
