// The whole scene in the real program on a private X server, driven by real X
// input: the first frame, the help page, the behaviours and the ship, the
// floor's two switches, mouse and wheel, full screen and back, and focus loss
// in full screen. Screenshots of the fixed poses are kept in the build folder
// (e2e_screenshots/) for looking at.
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using sceneimage::Area;
using sceneimage::ScreenImage;

// Regions of the 960 x 540 window.
constexpr Area statusLines{0, 0, 420, 240}; // where the status page's text lies
constexpr Area helpOnlyLines{0, 260, 290,
                             470}; // lines only the help page reaches, left of the ship
// An Area reads left, top, right, bottom, so this one runs to the far corner of the 960 x 540
// window. shipPixels counts inside it alone: ship-coloured pixels left of column 300 or above row
// 120 are ignored.
constexpr Area sceneMiddle{300, 120, 960, 540}; // right of and below most text
constexpr Area floorBand{560, 430, 960, 540};   // floor only, at the start-up pose

// Creating the folder again when it exists is harmless, so each shot can ask for the path without
// any set-up step.
std::string screenshotFolder() {
    const std::string folder = std::string(VANTOREL_BINARY_ROOT) + "/e2e_screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

// Each test gets its own X server and program. SetUp leaves the program focused and drawing;
// TearDown ends it with Escape, so a test that leaves it running also checks for exit code 0.
class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override { start(); }

    // A failed ASSERT returns from here with program_ possibly still null. GoogleTest then skips
    // the test body but still calls TearDown, which therefore checks the pointer first.
    void start(bool windowManager = false) {
        ASSERT_TRUE(screen_.ok()) << "Xvfb did not start";
        // The window manager comes up before the program, so that it is there to manage the window
        // from the moment it opens.
        if (windowManager) {
            ASSERT_TRUE(screen_.startWindowManager()) << "openbox did not start";
        }
        program_ = std::make_unique<e2e::Program>(screen_);
        windowId_ = program_->waitForWindow();
        ASSERT_NE(windowId_, 0u) << program_->output();
        program_->focusProgram();
        e2e::pause(2.0); // start-up is over and frames are running
    }

    void TearDown() override {
        if (program_ && program_->running()) {
            // A test may end with the window minimised, as the focus-loss test does. Escape needs
            // a focused window, so a window that is not found within 0.2 s is restored first.
            if (program_->waitForWindow(0.2) == 0) {
                // Minimised: bring it back and wake it with a little motion.
                e2e::runCommand(screen_.display(),
                                {"xdotool", "windowactivate", std::to_string(windowId_)});
                program_->waitForWindow(5.0);
                program_->moveMouseBy(1, 1);
            }
            program_->focusProgram();
            e2e::pause(0.3);
            press("Escape");
            EXPECT_EQ(program_->waitForExit(15.0), 0) << program_->output();
        }
    }

    // Holds the keys long enough for a frame's poll to see them, then lets
    // a few frames pass.
    void press(const std::string& keys, double settle = 0.8) {
        // A failed ASSERT in this helper leaves press only; the calling test is marked failed but
        // goes on with its next line.
        ASSERT_TRUE(program_->keyDown(keys)) << keys;
        e2e::pause(0.3);
        ASSERT_TRUE(program_->keyUp(keys)) << keys;
        e2e::pause(settle);
    }

    ScreenImage shoot(const std::string& name) {
        const std::string path = screenshotFolder() + "/" + name + ".png";
        EXPECT_TRUE(program_->windowScreenshot(path)) << path;
        std::optional<ScreenImage> image = sceneimage::readImage(path);
        EXPECT_TRUE(image.has_value()) << path;
        // An unreadable file has already failed the test above. The single black pixel only gives
        // the caller an image to return, since shoot cannot use ASSERT in a function with a
        // result.
        return image ? *image : ScreenImage(1, 1, {0, 0, 0});
    }

    // Unlike shoot, this captures the whole X screen, so positions in the image are screen
    // positions. The full-screen tests use it.
    ScreenImage shootScreen(const std::string& name) {
        const std::string path = screenshotFolder() + "/" + name + ".png";
        EXPECT_TRUE(program_->screenshot(path)) << path;
        std::optional<ScreenImage> image = sceneimage::readImage(path);
        EXPECT_TRUE(image.has_value()) << path;
        return image ? *image : ScreenImage(1, 1, {0, 0, 0});
    }

    static int shipPixels(const ScreenImage& image) {
        return sceneimage::countPixels(image, sceneMiddle, sceneimage::isShipColour);
    }
    static int helpPixels(const ScreenImage& image) {
        return sceneimage::countPixels(image, helpOnlyLines, sceneimage::isHudYellow);
    }

    // Declared before program_ and so destroyed after it: the X server outlives the program that
    // draws on it.
    e2e::VirtualScreen screen_;
    std::unique_ptr<e2e::Program> program_;
    unsigned long windowId_ = 0; // kept: a minimised window is not found by its title
};

TEST_F(SceneTest, FirstFrameShowsTheStatusPageAndTheShipThenHToggleshelp) {
    const ScreenImage start = shoot("scene_startup");
    // The areas are fixed pixel positions for this window size, so with any other size the counts
    // below would mean nothing and the test stops here.
    ASSERT_EQ(start.width(), 960);
    ASSERT_EQ(start.height(), 540);
    EXPECT_GT(sceneimage::countPixels(start, statusLines, sceneimage::isHudYellow), 400)
        << "the status page";
    EXPECT_EQ(helpPixels(start), 0) << "the status page is short";
    const int textEnd = sceneimage::lastRowWithHudText(start, {0, 0, 290, 540});
    // The last text row must lie from 151 to 249, which keeps the status page clear of
    // helpOnlyLines, starting at row 260. That gap is why helpPixels can be expected to be exactly
    // 0.
    EXPECT_GT(textEnd, 150);
    EXPECT_LT(textEnd, 250);
    EXPECT_GT(shipPixels(start), 500) << "the ship";
    // Bright orange: (250, 180, 80) counts, while white fails because its blue is not below 130.
    const auto engineGlow = [](const sceneimage::Pixel& p) {
        return p.r > 240 && p.g > 140 && p.b > 30 && p.b < 130;
    };
    // Blue must lead red by 45 and green by 25: (100, 120, 145) just counts, and any grey fails.
    const auto canopyBlue = [](const sceneimage::Pixel& p) {
        return p.b >= p.r + 45 && p.b >= p.g + 25;
    };
    EXPECT_GT(sceneimage::countPixels(start, sceneMiddle, engineGlow), 200) << "seen from behind";
    EXPECT_GT(sceneimage::countPixels(start, sceneMiddle, canopyBlue), 50) << "seen from above";
    EXPECT_GT(sceneimage::meanColour(start, floorBand).r, 20) << "the lit floor";

    press("h");
    const ScreenImage help = shoot("scene_help");
    EXPECT_GT(helpPixels(help), 1000) << "the help page is long";
    press("h");
    const ScreenImage again = shoot("scene_status_again");
    EXPECT_EQ(helpPixels(again), 0);
    EXPECT_GT(sceneimage::countPixels(again, statusLines, sceneimage::isHudYellow), 400);
}

TEST_F(SceneTest, OnlyTheOrbitBehaviourShowsTheShip) {
    // The program starts in the behaviour that key 4 selects, so this is the reference before the
    // loop leaves it.
    EXPECT_GT(shipPixels(shoot("scene_orbit_start")), 500);
    const char* names[] = {"scene_first_person", "scene_key_2_behaviour", "scene_flight"};
    for (int behaviour = 1; behaviour <= 3; ++behaviour) {
        press(std::to_string(behaviour));
        // Back away from where the ship stands so that it would be in view.
        ASSERT_TRUE(program_->keyDown("s"));
        e2e::pause(1.5);
        ASSERT_TRUE(program_->keyUp("s"));
        e2e::pause(0.5);
        const ScreenImage view = shoot(names[behaviour - 1]);
        EXPECT_EQ(shipPixels(view), 0) << names[behaviour - 1];
        // A black picture would also hold no ship pixels, so the zero above only counts together
        // with a visible floor.
        EXPECT_GT(sceneimage::meanColour(view, {300, 300, 960, 540}).r, 15) << "the floor is drawn";
        // Going back to 4 in each round means every behaviour is entered from Orbit, and shows
        // that the ship returns after each one.
        press("4");
        EXPECT_GT(shipPixels(shoot("scene_orbit")), 500) << "back in Orbit after " << behaviour;
    }
}

TEST_F(SceneTest, PChangesTheFloorsPictureAndTItsColour) {
    const ScreenImage normal = shoot("scene_parallax_off");
    press("p");
    const ScreenImage parallax = shoot("scene_parallax_on");
    // The camera stays still throughout, so a difference comes from the switch. The limits leave a
    // gap: above 2.0 is a change, below 1.0 is the same picture.
    EXPECT_GT(sceneimage::meanDifference(normal, parallax, floorBand), 2.0)
        << "parallax moves the texture";
    press("p");
    const ScreenImage back = shoot("scene_parallax_off_again");
    EXPECT_LT(sceneimage::meanDifference(normal, back, floorBand), 1.0)
        << "the same picture as before";

    // The limit is relative to this floor's own saturation: if it measures 0.4, the picture
    // without the colour map must stay below 0.2.
    const double coloured = sceneimage::meanSaturation(normal, floorBand);
    press("t");
    const ScreenImage white = shoot("scene_color_map_off");
    EXPECT_LT(sceneimage::meanSaturation(white, floorBand), coloured * 0.5)
        << "grey without the colour map";
    // A black floor would pass the saturation check too, so brightness is checked separately.
    EXPECT_GT(sceneimage::meanColour(white, floorBand).g, 15) << "still lit";
    EXPECT_GT(shipPixels(white), 500) << "the ship keeps its colours";
    press("t");
    EXPECT_LT(sceneimage::meanDifference(normal, shoot("scene_color_map_on"), floorBand), 1.0);
}

TEST_F(SceneTest, TheMouseTurnsTheViewAndTheWheelZooms) {
    const ScreenImage start = shoot("scene_mouse_before");
    const int shipAtStart = shipPixels(start);
    ASSERT_TRUE(program_->wheel(1));
    e2e::pause(0.6);
    const ScreenImage closer = shoot("scene_wheel_closer");
    // With 1000 ship pixels at the start, more than 1200 are needed now.
    EXPECT_GT(shipPixels(closer), shipAtStart * 1.2) << "a step forward brings the ship closer";
    // Two steps back from one step closer end one step farther than the start, hence the
    // comparison with shipAtStart.
    ASSERT_TRUE(program_->wheel(-2));
    e2e::pause(0.6);
    EXPECT_LT(shipPixels(shoot("scene_wheel_farther")), shipAtStart) << "two steps back";

    // The turn is 240 pixels in six moves spread over about 0.3 s, so it arrives as continuing
    // motion and not as one jump.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(program_->moveMouseBy(40, 0));
        e2e::pause(0.05);
    }
    e2e::pause(0.6);
    const ScreenImage turned = shoot("scene_mouse_turned");
    EXPECT_GT(sceneimage::meanDifference(start, turned, sceneMiddle), 3.0) << "the view turned";
}

TEST_F(SceneTest, AltEnterFillsTheScreenAndASecondRestoresTheWindow) {
    // Kept so that the second Alt+Enter can be checked for restoring the window's position as well
    // as its size.
    const std::optional<e2e::WindowGeometry> windowed = program_->clientGeometry();
    ASSERT_TRUE(windowed.has_value());
    press("alt+Return", 1.5);
    const std::optional<e2e::WindowGeometry> full = program_->clientGeometry();
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->x, 0);
    EXPECT_EQ(full->y, 0);
    EXPECT_EQ(full->width, 1920);
    EXPECT_EQ(full->height, 1080);
    const ScreenImage screenShot = shootScreen("scene_full_screen");
    // This corner lies wholly outside the first 960 x 540 pixels, so a picture still drawn at
    // window size would leave it empty. A pixel counts when its channels add up to more than 30,
    // which excludes near-black.
    EXPECT_GT(
        sceneimage::countPixels(screenShot, {1500, 800, 1920, 1080},
                                [](const sceneimage::Pixel& p) { return p.r + p.g + p.b > 30; }),
        1000)
        << "the scene reaches the screen's far corner";
    EXPECT_GT(sceneimage::countPixels(screenShot, {0, 0, 420, 240}, sceneimage::isHudYellow), 400)
        << "the text at the screen's corner";

    press("alt+Return", 1.5);
    const std::optional<e2e::WindowGeometry> back = program_->clientGeometry();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->x, windowed->x);
    EXPECT_EQ(back->y, windowed->y);
    EXPECT_EQ(back->width, 960);
    EXPECT_EQ(back->height, 540);
    EXPECT_GT(shipPixels(shoot("scene_windowed_again")), 500);
}

class FullScreenFocusTest : public SceneTest {
  protected:
    // Replaces the base SetUp instead of extending it, so start runs once, with the window manager
    // that minimising and xdotool's windowactivate rely on.
    void SetUp() override { start(true); }
};

// Gives the focus to another window and lets the program react.
void loseFocus(e2e::Program& program) {
    EXPECT_TRUE(program.focusElsewhere());
    e2e::pause(1.0);
}

TEST_F(FullScreenFocusTest, LosingTheFocusInFullScreenMinimisesAndStopsFrames) {
    press("alt+Return", 1.5);
    loseFocus(*program_);
    EXPECT_EQ(program_->waitForWindow(0.5), 0u) << "the window is minimised";
    // Processor time stands in for a frame count: less than 0.1 s used over a 2 s pause is under 5
    // % of one processor. The reading is taken after the window has gone, so the work of
    // minimising is left out.
    const double before = program_->cpuSeconds();
    e2e::pause(2.0);
    EXPECT_LT(program_->cpuSeconds() - before, 0.1) << "no frames while minimised";
}

TEST_F(FullScreenFocusTest, ActivatedAgainItDrawsOnceMore) {
    press("alt+Return", 1.5);
    loseFocus(*program_);
    // The window is addressed by the id saved in start, because a search by title would not find
    // it while minimised.
    ASSERT_EQ(e2e::runCommand(screen_.display(),
                              {"xdotool", "windowactivate", std::to_string(windowId_)}),
              0);
    ASSERT_NE(program_->waitForWindow(5.0), 0u) << "shown again";
    ASSERT_TRUE(program_->focusProgram());
    e2e::pause(1.0);
    // Read a second after the focus returns, so a single redraw on activation does not count. More
    // than 0.4 s over the next 2 s needs continued drawing.
    const double resumed = program_->cpuSeconds();
    e2e::pause(2.0);
    EXPECT_GT(program_->cpuSeconds() - resumed, 0.4)
        << "frames again, with no other input arriving";
    // sceneMiddle keeps its window-sized limits here, so on the 1920 x 1080 shot only columns 300
    // to 960 and rows 120 to 540 are searched for the ship.
    EXPECT_GT(shipPixels(shootScreen("scene_full_screen_restored")), 500)
        << "the scene after the device came back";
}

} // namespace
