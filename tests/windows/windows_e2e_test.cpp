// The Windows program as a user gets it, the zip and the installer that
// `./setup.sh windows` makes, run under wine on a private Xvfb and driven from
// Linux with the end-to-end harness: the first frame against the Linux
// start-up picture, the help page, a behaviour key and the mouse, full screen
// and back, ESC; a missing content file; the silent installer, the installed
// program started from another folder, and the uninstaller.
//
// Every test shares one wine prefix (build/windows/e2e-wine, made on first
// use: a cold prefix takes about 8 s, a warm start about 2 s).
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path packages = VANTOREL_WINDOWS_PACKAGES; // build/windows
const std::string packageName = "vantorel-" VANTOREL_VERSION "-win64";
const fs::path winePrefix = packages / "e2e-wine";
const fs::path screenshots = fs::path(VANTOREL_BINARY_ROOT) / "e2e_screenshots" / "windows";

// The frame-rate line, the first line of the status page: the only part of
// the start-up picture that depends on time (the references hold 0).
const sceneimage::Area frameRateLine{0, 0, 120, 16};

// wine's settings for every child: the shared prefix, no debug output, and no
// offer to install the .NET and HTML engines into a new prefix.
void useTheSharedWinePrefix() {
    setenv("WINEPREFIX", winePrefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
}

// A path in the prefix's drive C: as Windows names it.
std::string windowsPath(const fs::path& inDriveC) {
    std::string path =
        "C:\\" + inDriveC.lexically_relative(winePrefix / "drive_c").generic_string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Where C:\Program Files lies in the prefix.
fs::path programFiles() {
    return winePrefix / "drive_c" / "Program Files";
}

struct Difference {
    double differingPercent = 0; // pixels with a channel off by more than 4
    double meanChannelDifference = 0;
};

// The golden images' measure (tests/golden), outside one area.
Difference differenceOutside(const sceneimage::ScreenImage& a, const sceneimage::ScreenImage& b,
                             sceneimage::Area skipped) {
    long differing = 0, counted = 0;
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (x >= skipped.left && x < skipped.right && y >= skipped.top && y < skipped.bottom) {
                continue;
            }
            const sceneimage::Pixel p = a.at(x, y), q = b.at(x, y);
            const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
            differing += (dr > 4 || dg > 4 || db > 4) ? 1 : 0;
            total += dr + dg + db;
            ++counted;
        }
    }
    return {100.0 * static_cast<double>(differing) / static_cast<double>(counted),
            total / (3.0 * static_cast<double>(counted))};
}

// The program's Start-menu shortcut (Vantorel.lnk in the folder the installer
// chose, which the registry may keep from an earlier installation), or empty.
fs::path startMenuEntry(const fs::path& programs) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(programs, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() == "Vantorel.lnk") {
            return it->path();
        }
    }
    return {};
}

class WindowsProgram : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!packagesRequired() && !fs::is_regular_file(zip())) {
            return; // every case skips
        }
        useTheSharedWinePrefix();
        fs::create_directories(screenshots);
        if (!fs::exists(winePrefix / "system.reg")) {
            std::string output;
            e2e::runCommand("", {"wine", "wineboot", "--init"}, &output);
        }
    }

    void SetUp() override {
        if (!packagesRequired() && !fs::is_regular_file(zip())) {
            GTEST_SKIP() << zip() << " is missing: ./setup.sh windows makes it";
        }
        ASSERT_TRUE(screen_.ok()) << "Xvfb did not start";
        ASSERT_TRUE(fs::is_regular_file(zip())) << zip() << " is missing: run ./setup.sh windows";
        ASSERT_FALSE(scratch_.path().empty());
    }

    // The windows-e2e test preset sets VANTOREL_WINDOWS_PACKAGES_REQUIRED: there
    // a missing zip is a failure, elsewhere (a plain ctest) a reason to skip.
    static bool packagesRequired() {
        return std::getenv("VANTOREL_WINDOWS_PACKAGES_REQUIRED") != nullptr;
    }
    static fs::path zip() { return packages / (packageName + ".zip"); }
    static fs::path installer() { return packages / (packageName + "-setup.exe"); }

    // The zip unpacked into the scratch folder; the folder it holds.
    fs::path unzip() const {
        std::string output;
        EXPECT_EQ(
            e2e::runCommand(
                "", {"unzip", "-q", "-o", zip().string(), "-d", scratch_.path().string()}, &output),
            0)
            << output;
        return scratch_.path() / packageName;
    }

    // An empty folder to start programs from, so content is found beside the
    // executable, not in the working directory.
    std::string elsewhere() const {
        const fs::path folder = scratch_.path() / "elsewhere";
        fs::create_directories(folder);
        return folder.string();
    }

    static std::optional<sceneimage::ScreenImage> shoot(const e2e::Program& program,
                                                        const std::string& name) {
        const std::string path = (screenshots / name).string();
        if (!program.windowScreenshot(path)) {
            return std::nullopt;
        }
        return sceneimage::readImage(path);
    }

    static sceneimage::ScreenImage reference(const std::string& name) {
        const auto image = sceneimage::readImage(
            (fs::path(e2e::repositoryRoot()) / "tests/golden/references" / name).string());
        EXPECT_TRUE(image.has_value()) << name;
        return image.value_or(sceneimage::ScreenImage(0, 0, {}));
    }

    e2e::VirtualScreen screen_;
    ScratchFolder scratch_{"vantorel-windows"};
};

// The first frame: the status page and the ship, as the Linux program draws
// them (same Mesa rasteriser behind wine), outside the frame-rate line. The
// measured difference on this machine: no differing pixel, mean 0.000 (the
// same Mesa rasteriser draws both); the limits are the golden images' own.
TEST_F(WindowsProgram, DrawsTheLinuxStartUpPictureThenHelpAndEndsOnEscape) {
    const fs::path folder = unzip();
    e2e::Program program(screen_, {}, elsewhere(), {"wine", (folder / "vantorel.exe").string()});
    ASSERT_NE(program.waitForWindow(60.0), 0u) << program.output();
    program.focusProgram();
    e2e::pause(3.0);
    const auto startUp = shoot(program, "startup.png");
    ASSERT_TRUE(startUp.has_value());
    const sceneimage::ScreenImage linux = reference("startup.png");
    ASSERT_EQ(startUp->width(), linux.width());
    ASSERT_EQ(startUp->height(), linux.height());
    const Difference start = differenceOutside(*startUp, linux, frameRateLine);
    std::printf("start-up against the Linux picture: %.3f %% of the pixels differ, mean %.3f\n",
                start.differingPercent, start.meanChannelDifference);
    EXPECT_LE(start.differingPercent, 0.1);
    EXPECT_LE(start.meanChannelDifference, 0.04);
    EXPECT_GT(sceneimage::countPixels(*startUp, startUp->whole(), sceneimage::isShipColour), 500);

    ASSERT_TRUE(program.press("h", 0.5));
    e2e::pause(1.5);
    const auto help = shoot(program, "help.png");
    ASSERT_TRUE(help.has_value());
    const Difference helpPage = differenceOutside(*help, reference("help.png"), frameRateLine);
    std::printf("help page against the Linux picture: %.3f %% of the pixels differ, mean %.3f\n",
                helpPage.differingPercent, helpPage.meanChannelDifference);
    EXPECT_LE(helpPage.differingPercent, 0.1);
    EXPECT_LE(helpPage.meanChannelDifference, 0.04);

    ASSERT_TRUE(program.press("Escape", 0.5));
    EXPECT_EQ(program.waitForExit(30.0), 0) << program.output();
}

// A behaviour key: First Person shows no ship; the mouse then turns the view.
TEST_F(WindowsProgram, ABehaviourKeyAndTheMouseChangeTheView) {
    const fs::path folder = unzip();
    e2e::Program program(screen_, {}, elsewhere(), {"wine", (folder / "vantorel.exe").string()});
    ASSERT_NE(program.waitForWindow(60.0), 0u) << program.output();
    program.focusProgram();
    e2e::pause(2.0);
    const auto orbit = shoot(program, "orbit.png");
    ASSERT_TRUE(orbit.has_value());
    EXPECT_GT(sceneimage::countPixels(*orbit, orbit->whole(), sceneimage::isShipColour), 500);

    ASSERT_TRUE(program.press("1", 0.5));
    e2e::pause(1.0);
    const auto firstPerson = shoot(program, "first_person.png");
    ASSERT_TRUE(firstPerson.has_value());
    EXPECT_LT(sceneimage::countPixels(*firstPerson, firstPerson->whole(), sceneimage::isShipColour),
              50)
        << "the ship is drawn only in Orbit";

    for (int step = 0; step < 10; ++step) {
        ASSERT_TRUE(program.moveMouseBy(30, 12));
        e2e::pause(0.1);
    }
    e2e::pause(1.0);
    const auto turned = shoot(program, "first_person_turned.png");
    ASSERT_TRUE(turned.has_value());
    const sceneimage::Area view{0, 240, firstPerson->width(), firstPerson->height()};
    EXPECT_GT(sceneimage::meanDifference(*firstPerson, *turned, view), 5.0)
        << "the mouse turned the camera";

    ASSERT_TRUE(program.press("Escape", 0.5));
    EXPECT_EQ(program.waitForExit(30.0), 0) << program.output();
}

// Alt+Enter fills the screen, and again gives the window back.
TEST_F(WindowsProgram, AltEnterGoesFullScreenAndBack) {
    const fs::path folder = unzip();
    e2e::Program program(screen_, {}, elsewhere(), {"wine", (folder / "vantorel.exe").string()});
    ASSERT_NE(program.waitForWindow(60.0), 0u) << program.output();
    program.focusProgram();
    e2e::pause(2.0);
    const auto windowed = program.clientGeometry();
    ASSERT_TRUE(windowed.has_value());
    EXPECT_EQ(windowed->width, 960);
    EXPECT_EQ(windowed->height, 540);

    ASSERT_TRUE(program.press("alt+Return", 0.5));
    e2e::pause(3.0);
    const auto full = program.clientGeometry();
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->width, 1920);
    EXPECT_EQ(full->height, 1080);
    const std::string fullShot = (screenshots / "full_screen.png").string();
    ASSERT_TRUE(program.screenshot(fullShot));
    const auto fullImage = sceneimage::readImage(fullShot);
    ASSERT_TRUE(fullImage.has_value());
    EXPECT_GT(sceneimage::countPixels(*fullImage, fullImage->whole(), sceneimage::isShipColour),
              2000)
        << "the scene fills the screen";

    program.focusProgram();
    ASSERT_TRUE(program.press("alt+Return", 0.5));
    e2e::pause(3.0);
    const auto back = program.clientGeometry();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 960);
    EXPECT_EQ(back->height, 540);

    program.focusProgram();
    ASSERT_TRUE(program.press("Escape", 0.5));
    EXPECT_EQ(program.waitForExit(30.0), 0) << program.output();
}

// The command line reaches the program: --version answers, an unknown option
// is refused with the usage and exit code 2 before any window.
TEST_F(WindowsProgram, TheCommandLineIsRead) {
    const fs::path exe = unzip() / "vantorel.exe";
    std::string output;
    EXPECT_EQ(e2e::runCommand(screen_.display(), {"wine", exe.string(), "--version"}, &output), 0);
    std::erase(output, '\r');
    EXPECT_EQ(output, "vantorel " VANTOREL_VERSION "\n");
    EXPECT_EQ(e2e::runCommand(screen_.display(), {"wine", exe.string(), "--bogus"}, &output), 2);
    EXPECT_NE(output.find("unknown option \"--bogus\""), std::string::npos) << output;
}

// A missing content file: its message, no window, the start-up failure's code.
TEST_F(WindowsProgram, AMissingContentFileGivesItsMessageAndFails) {
    const fs::path folder = unzip();
    fs::remove(folder / "Content/Models/bigship1.x");
    e2e::Program program(screen_, {}, elsewhere(), {"wine", (folder / "vantorel.exe").string()});
    const bool shown = program.waitForWindow(30.0) != 0;
    const auto code = program.waitForExit(30.0);
    // Standard error is in text mode on Windows: lines end in CR LF.
    std::string output = program.output();
    std::erase(output, '\r');
    EXPECT_FALSE(shown);
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(
        output.find("Error: Application initialization failed!\n\nFailed to load bigship1.x."),
        std::string::npos)
        << output;
    EXPECT_NE(output.find("bigship1.x (no such file)"), std::string::npos)
        << "the path it looked for: " << output;
}

// The installer, silent: Program Files and the Start menu get the program,
// which starts from another folder and draws its first frame; the silent
// uninstaller takes it all away again.
TEST_F(WindowsProgram, TheInstallerInstallsSilentlyAndTheUninstallerRemovesIt) {
    ASSERT_TRUE(fs::is_regular_file(installer())) << installer();
    const fs::path installed = programFiles() / "Vantorel";
    const fs::path startMenu =
        winePrefix / "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs";
    // A copy left by an earlier run is uninstalled first (the installer would
    // otherwise offer to), and its registry keys and Start-menu folder go, so
    // every run starts as on a machine that never had the program.
    std::string output;
    std::error_code ignored;
    if (fs::exists(installed / "Uninstall.exe")) {
        const std::string inPlace = "_?=" + windowsPath(installed);
        e2e::runCommand(
            screen_.display(),
            {"timeout", "120", "wine", (installed / "Uninstall.exe").string(), "/S", inPlace},
            &output);
    }
    for (const char* key :
         {"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantorel",
          "HKLM\\Software\\The Vantorel developers"}) {
        e2e::runCommand("", {"wine", "reg", "delete", key, "/f"}, &output);
    }
    for (fs::path entry = startMenuEntry(startMenu); !entry.empty();
         entry = startMenuEntry(startMenu)) {
        fs::remove_all(entry.parent_path(), ignored);
    }
    fs::remove_all(installed, ignored);
    ASSERT_EQ(e2e::runCommand(screen_.display(),
                              {"timeout", "120", "wine", installer().string(), "/S"}, &output),
              0)
        << output;
    for (const char* file : {"vantorel.exe", "README.txt", "Uninstall.exe",
                             "Content/Models/bigship1.x", "Fonts/LiberationSans-Bold.ttf"}) {
        EXPECT_TRUE(fs::is_regular_file(installed / file)) << file;
    }
    const fs::path entry = startMenuEntry(startMenu);
    EXPECT_FALSE(entry.empty()) << "the Start-menu entry";

    {
        e2e::Program program(screen_, {}, elsewhere(),
                             {"wine", (installed / "vantorel.exe").string()});
        ASSERT_NE(program.waitForWindow(60.0), 0u) << program.output();
        program.focusProgram();
        e2e::pause(3.0);
        const auto first = shoot(program, "installed_first_frame.png");
        ASSERT_TRUE(first.has_value());
        EXPECT_GT(sceneimage::countPixels(*first, first->whole(), sceneimage::isShipColour), 500);
        EXPECT_GT(sceneimage::countPixels(*first, {0, 0, 420, 240}, sceneimage::isHudYellow), 400);
        ASSERT_TRUE(program.press("Escape", 0.5));
        EXPECT_EQ(program.waitForExit(30.0), 0) << program.output();
    }

    // The uninstaller copies itself away and returns at once; the files go
    // shortly after.
    ASSERT_EQ(
        e2e::runCommand(screen_.display(),
                        {"timeout", "120", "wine", (installed / "Uninstall.exe").string(), "/S"},
                        &output),
        0)
        << output;
    for (int i = 0;
         i < 150 && (fs::exists(installed / "vantorel.exe") || !startMenuEntry(startMenu).empty());
         ++i) {
        e2e::pause(0.2);
    }
    EXPECT_FALSE(fs::exists(installed / "vantorel.exe"));
    EXPECT_FALSE(fs::exists(installed / "Content"));
    EXPECT_TRUE(startMenuEntry(startMenu).empty()) << "the Start-menu entry " << entry;
}

} // namespace
