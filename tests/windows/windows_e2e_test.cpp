// The Windows program as a user gets it, the zip and the installer that
// `./setup.sh windows` makes, run under wine on a private Xvfb and driven from
// Linux with the end-to-end harness: the first frame against the Linux
// start-up picture, the help page, a behaviour key and the mouse, full screen
// and back, ESC; the window's icon; a missing content file; the silent
// installer, the installed program started from another folder, and the
// uninstaller, which leaves nothing behind, also from a Start-menu folder of
// the user's own.
//
// Every test shares one wine prefix with the other Windows passes
// (build/wine, made on first use: a cold prefix takes about 8 s, a warm
// start about 2 s), and wine a private home (build/wine-home) with its menu
// builder off, so nothing reaches the developer's own desktop menus.
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"
#include "tests/support/scratch_folder.h"
#include "tests/windows/windows_packages.h"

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

const fs::path packages = windows_packages::folder();
const std::string packageName = windows_packages::packageName();
const fs::path winePrefix = windows_packages::winePrefix();
const fs::path screenshots = fs::path(VANTOREL_BINARY_ROOT) / "e2e_screenshots" / "windows";

// The frame-rate line, the first line of the status page: the only part of
// the start-up picture that depends on time (the references hold 0).
const sceneimage::Area frameRateLine{0, 0, 120, 16};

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
        if (windows_packages::skipped()) {
            return; // every case skips
        }
        windows_packages::prepareTheSharedWinePrefix();
        fs::create_directories(screenshots);
    }

    void SetUp() override {
        if (windows_packages::skipped()) {
            GTEST_SKIP() << zip() << " is missing: ./setup.sh windows makes it";
        }
        ASSERT_TRUE(screen_.ok()) << "Xvfb did not start";
        windows_packages::endTheWineServer();
        ASSERT_TRUE(fs::is_regular_file(zip())) << zip() << " is missing: run ./setup.sh windows";
        ASSERT_FALSE(scratch_.path().empty());
    }

    static fs::path zip() { return windows_packages::zip(); }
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
    ASSERT_TRUE(startUp.has_value()) << program.output();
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
    ASSERT_TRUE(help.has_value()) << program.output();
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
    ASSERT_TRUE(orbit.has_value()) << program.output();
    EXPECT_GT(sceneimage::countPixels(*orbit, orbit->whole(), sceneimage::isShipColour), 500);

    ASSERT_TRUE(program.press("1", 0.5));
    e2e::pause(1.0);
    const auto firstPerson = shoot(program, "first_person.png");
    ASSERT_TRUE(firstPerson.has_value()) << program.output();
    EXPECT_LT(sceneimage::countPixels(*firstPerson, firstPerson->whole(), sceneimage::isShipColour),
              50)
        << "the ship is drawn only in Orbit";

    for (int step = 0; step < 10; ++step) {
        ASSERT_TRUE(program.moveMouseBy(30, 12));
        e2e::pause(0.1);
    }
    e2e::pause(1.0);
    const auto turned = shoot(program, "first_person_turned.png");
    ASSERT_TRUE(turned.has_value()) << program.output();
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

// One icon of a window's _NET_WM_ICON: its size and ARGB pixels.
struct WindowIcon {
    int width = 0, height = 0;
    std::vector<unsigned long> argb;
};

// The icons wine gives the window (from its class icon: SDL's is the
// executable's first icon), read with xprop as plain numbers: width, height,
// then width x height ARGB values, for each size.
std::vector<WindowIcon> windowIcons(const std::string& display, unsigned long window) {
    std::string output;
    e2e::runCommand(display,
                    {"xprop", "-id", std::to_string(window), "-notype", "-f", "_NET_WM_ICON", "32c",
                     " $0+", "_NET_WM_ICON"},
                    &output);
    std::vector<unsigned long> numbers;
    const char* cursor = output.c_str();
    while (*cursor != '\0') {
        char* end = nullptr;
        const unsigned long value = std::strtoul(cursor, &end, 10);
        if (end == cursor) {
            ++cursor;
            continue;
        }
        numbers.push_back(value);
        cursor = end;
    }
    std::vector<WindowIcon> icons;
    for (std::size_t at = 0; at + 2 <= numbers.size();) {
        WindowIcon icon{static_cast<int>(numbers[at]), static_cast<int>(numbers[at + 1]), {}};
        const std::size_t count = static_cast<std::size_t>(icon.width) * icon.height;
        if (icon.width <= 0 || icon.height <= 0 || at + 2 + count > numbers.size()) {
            break;
        }
        icon.argb.assign(numbers.begin() + static_cast<long>(at) + 2,
                         numbers.begin() + static_cast<long>(at + 2 + count));
        icons.push_back(std::move(icon));
        at += 2 + count;
    }
    return icons;
}

// The window's icon is the program's own (packaging/icons, through the
// executable's resources), not wine's default: its 32 x 32 icon against
// vantorel-32.png, over the pixels the window icon has opaque.
TEST_F(WindowsProgram, TheWindowShowsTheProgramsIcon) {
    const fs::path folder = unzip();
    e2e::Program program(screen_, {}, elsewhere(), {"wine", (folder / "vantorel.exe").string()});
    const unsigned long window = program.waitForWindow(60.0);
    ASSERT_NE(window, 0u) << program.output();
    const std::vector<WindowIcon> icons = windowIcons(screen_.display(), window);
    const auto icon = std::find_if(icons.begin(), icons.end(), [](const WindowIcon& i) {
        return i.width == 32 && i.height == 32;
    });
    ASSERT_NE(icon, icons.end()) << icons.size() << " icons, none 32 x 32";
    const auto expected = sceneimage::readImage(
        (fs::path(e2e::repositoryRoot()) / "packaging/icons/vantorel-32.png").string());
    ASSERT_TRUE(expected.has_value());
    ASSERT_EQ(expected->width(), 32);
    long opaque = 0;
    double difference = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const unsigned long argb = icon->argb[static_cast<std::size_t>(y * 32 + x)];
            if ((argb >> 24) != 0xff) {
                continue;
            }
            const sceneimage::Pixel p = expected->at(x, y);
            difference += std::abs(static_cast<int>((argb >> 16) & 0xff) - p.r) +
                          std::abs(static_cast<int>((argb >> 8) & 0xff) - p.g) +
                          std::abs(static_cast<int>(argb & 0xff) - p.b);
            ++opaque;
        }
    }
    ASSERT_GT(opaque, 600) << "the icon's rounded tile is opaque";
    const double mean = difference / (3.0 * static_cast<double>(opaque));
    std::printf("window icon against vantorel-32.png: %ld opaque pixels, mean difference %.2f\n",
                opaque, mean);
    EXPECT_LT(mean, 2.0);
    program.focusProgram();
    ASSERT_TRUE(program.press("Escape", 0.5));
    EXPECT_EQ(program.waitForExit(30.0), 0) << program.output();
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

// The installer's traces in the prefix: its folder in Program Files, its
// Start-menu folders and its registry keys.
const fs::path installed = programFiles() / "Vantorel";
const fs::path startMenu = winePrefix / "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs";
const char* const vendorKey = "HKLM\\Software\\The Vantorel developers";
const char* const uninstallKey =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantorel";

bool registryKeyExists(const char* key) {
    std::string output;
    return e2e::runCommand("", {"wine", "reg", "query", key}, &output) == 0;
}

// A copy left by an earlier run is uninstalled first (the installer would
// otherwise offer to), and its registry keys and Start-menu folders go, so
// every run starts as on a machine that never had the program.
void removeEveryInstallation(const std::string& display) {
    std::string output;
    std::error_code ignored;
    if (fs::exists(installed / "Uninstall.exe")) {
        const std::string inPlace = "_?=" + windowsPath(installed);
        e2e::runCommand(
            display,
            {"timeout", "120", "wine", (installed / "Uninstall.exe").string(), "/S", inPlace},
            &output);
    }
    for (const char* key : {uninstallKey, vendorKey}) {
        e2e::runCommand("", {"wine", "reg", "delete", key, "/f"}, &output);
    }
    for (fs::path entry = startMenuEntry(startMenu); !entry.empty();
         entry = startMenuEntry(startMenu)) {
        fs::remove_all(entry.parent_path(), ignored);
    }
    fs::remove_all(installed, ignored);
}

// The silent uninstaller copies itself away and returns at once; the files
// go shortly after. True when the program's files and shortcut are gone.
bool uninstallSilently(const std::string& display) {
    std::string output;
    const int code = e2e::runCommand(
        display, {"timeout", "120", "wine", (installed / "Uninstall.exe").string(), "/S"}, &output);
    EXPECT_EQ(code, 0) << output;
    for (int i = 0;
         i < 150 && (fs::exists(installed / "vantorel.exe") || !startMenuEntry(startMenu).empty());
         ++i) {
        e2e::pause(0.2);
    }
    // The uninstaller's copy deletes the folder it ran from last.
    for (int i = 0; i < 50 && fs::exists(installed); ++i) {
        e2e::pause(0.2);
    }
    return !fs::exists(installed / "vantorel.exe") && startMenuEntry(startMenu).empty();
}

// The installer, silent: Program Files and the Start menu get the program,
// which starts from another folder and draws its first frame; the silent
// uninstaller takes it all away again.
TEST_F(WindowsProgram, TheInstallerInstallsSilentlyAndTheUninstallerRemovesIt) {
    ASSERT_TRUE(fs::is_regular_file(installer())) << installer();
    removeEveryInstallation(screen_.display());
    std::string output;
    ASSERT_EQ(e2e::runCommand(screen_.display(),
                              {"timeout", "120", "wine", installer().string(), "/S"}, &output),
              0)
        << output;
    // The program, its content and fonts, and the licences of the program and
    // of every library built into it.
    for (const char* file :
         {"vantorel.exe", "README.txt", "Uninstall.exe", "Content/Models/bigship1.x",
          "Fonts/LiberationSans-Bold.ttf", "LICENSE.txt", "Licenses/SDL2.txt",
          "Licenses/FreeType.txt", "Licenses/libepoxy.txt", "Licenses/zlib.txt",
          "Licenses/Vantorel-and-stb.txt", "Licenses/mingw-w64-runtime.txt",
          "Licenses/GCC-runtime.txt"}) {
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
        ASSERT_TRUE(first.has_value()) << program.output();
        EXPECT_GT(sceneimage::countPixels(*first, first->whole(), sceneimage::isShipColour), 500);
        EXPECT_GT(sceneimage::countPixels(*first, {0, 0, 420, 240}, sceneimage::isHudYellow), 400);
        ASSERT_TRUE(program.press("Escape", 0.5));
        EXPECT_EQ(program.waitForExit(30.0), 0) << program.output();
    }

    EXPECT_TRUE(uninstallSilently(screen_.display())) << "the Start-menu entry " << entry;
    EXPECT_FALSE(fs::exists(installed / "Content"));
}

// A Start-menu folder of the user's own (nested, as the installer's page
// allows), which the silent installer takes from the registry as it would
// after a user chose it: the uninstaller removes its shortcuts and the
// folders it made, and leaves no file, folder or registry key behind.
TEST_F(WindowsProgram, AnUninstallLeavesNothingBehindWithAStartMenuFolderOfItsOwn) {
    ASSERT_TRUE(fs::is_regular_file(installer())) << installer();
    removeEveryInstallation(screen_.display());
    std::string output;
    const std::string productKey = std::string(vendorKey) + "\\Vantorel";
    ASSERT_EQ(e2e::runCommand("",
                              {"wine", "reg", "add", productKey, "/v", "Start Menu Folder", "/t",
                               "REG_SZ", "/d", "Demos\\Camera Vantorel", "/f"},
                              &output),
              0)
        << output;
    ASSERT_EQ(e2e::runCommand(screen_.display(),
                              {"timeout", "120", "wine", installer().string(), "/S"}, &output),
              0)
        << output;
    const fs::path folder = startMenu / "Demos" / "Camera Vantorel";
    ASSERT_TRUE(fs::is_regular_file(folder / "Vantorel.lnk")) << startMenuEntry(startMenu);
    EXPECT_TRUE(fs::is_regular_file(folder / "Uninstall.lnk"));
    ASSERT_TRUE(registryKeyExists(uninstallKey));

    EXPECT_TRUE(uninstallSilently(screen_.display()));
    EXPECT_FALSE(fs::exists(installed)) << "nothing left in Program Files";
    EXPECT_FALSE(fs::exists(startMenu / "Demos")) << "nothing left in the Start menu";
    EXPECT_FALSE(registryKeyExists(uninstallKey));
    EXPECT_FALSE(registryKeyExists(vendorKey)) << "the vendor's key, even empty";
}

} // namespace
