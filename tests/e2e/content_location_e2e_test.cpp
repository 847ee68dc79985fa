// The real program finds Content/ from wherever it is started (the working
// directory, beside the executable and its parents), and when a content file
// cannot be loaded it says where it looked.
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr sceneimage::Area statusLines{0, 0, 420, 240};

TEST(ContentLocation, StartedOutsideTheRepositoryItDrawsItsFirstFrame) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
    const std::string shots = std::string(VANTOREL_BINARY_ROOT) + "/e2e_screenshots";
    fs::create_directories(shots);
    struct Case {
        const char* name;
        std::string workingDirectory;
    };
    const Case cases[] = {
        {"tmp", fs::temp_directory_path().string()},
        {"build_folder", VANTOREL_BINARY_ROOT},
        {"filesystem_root", "/"},
    };
    for (const Case& c : cases) {
        e2e::Program program(screen, {}, c.workingDirectory);
        ASSERT_NE(program.waitForWindow(), 0u) << c.name << ":\n" << program.output();
        program.focusProgram();
        e2e::pause(2.0);
        const std::string path = shots + "/started_from_" + c.name + ".png";
        ASSERT_TRUE(program.windowScreenshot(path)) << path;
        const std::optional<sceneimage::ScreenImage> image = sceneimage::readImage(path);
        ASSERT_TRUE(image.has_value()) << path;
        EXPECT_GT(sceneimage::countPixels(*image, statusLines, sceneimage::isHudYellow), 400)
            << c.name << ": the status page is drawn";
        EXPECT_GT(sceneimage::countPixels(*image, {300, 120, 960, 540}, sceneimage::isShipColour),
                  500)
            << c.name << ": the ship is drawn";
        ASSERT_TRUE(program.close());
        EXPECT_EQ(program.waitForExit(15.0), 0) << c.name << ":\n" << program.output();
    }
}

TEST(ContentLocation, AMissingFileKeepsItsMessageAndNamesThePathTriedAndTheWorkingDirectory) {
    // An empty Content/ in the working directory is the one the program uses.
    const fs::path folder =
        fs::temp_directory_path() / ("vantorel-empty-content-" + std::to_string(getpid()));
    fs::create_directories(folder / "Content");
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
    std::string output;
    {
        e2e::Program program(screen, {}, folder.string());
        EXPECT_EQ(program.waitForWindow(10.0), 0u) << "the window is never shown";
        EXPECT_EQ(program.waitForExit(10.0), 1) << "a failed start-up";
        output = program.output();
    }
    fs::remove_all(folder);
    EXPECT_NE(output.find("Error: Application initialization failed!\n\nFailed to load "
                          "bigship1.x.\n"),
              std::string::npos)
        << output;
    const std::string where = "Cannot load " + (folder / "Content/Models/bigship1.x").string() +
                              " (no such file); working directory: " + folder.string() + "\n";
    EXPECT_NE(output.find(where), std::string::npos) << output;
    EXPECT_EQ(output.find("bigship1_hull"), std::string::npos)
        << "only the file that stopped the start-up is named:\n"
        << output;
}

} // namespace
