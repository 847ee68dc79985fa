// The real program finds its content from wherever it is started (the working
// directory, beside the executable and its parents), passes over a Content/
// folder that lacks its files, and when a content file cannot be loaded it
// says where it looked.
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr sceneimage::Area statusLines{0, 0, 420, 240};

// The built program at path (a hard link where the file system allows, a copy
// otherwise), so that its own folder and parents are path's.
void placeProgram(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::error_code error;
    fs::create_hard_link(e2e::programPath(), path, error);
    if (error) {
        fs::copy_file(e2e::programPath(), path, fs::copy_options::overwrite_existing);
    }
}

// Starts the program (or command) in the working directory and checks that
// its first frame shows the status page and the ship, and that the close
// button ends it with 0.
void expectFirstFrame(const e2e::VirtualScreen& screen, const std::string& workingDirectory,
                      const std::string& name, const std::vector<std::string>& command = {}) {
    const std::string shots = std::string(VANTOREL_BINARY_ROOT) + "/e2e_screenshots";
    fs::create_directories(shots);
    e2e::Program program(screen, {}, workingDirectory, command);
    ASSERT_NE(program.waitForWindow(), 0u) << name << ":\n" << program.output();
    program.focusProgram();
    e2e::pause(2.0);
    const std::string path = shots + "/started_from_" + name + ".png";
    ASSERT_TRUE(program.windowScreenshot(path)) << path;
    const std::optional<sceneimage::ScreenImage> image = sceneimage::readImage(path);
    ASSERT_TRUE(image.has_value()) << path;
    EXPECT_GT(sceneimage::countPixels(*image, statusLines, sceneimage::isHudYellow), 400)
        << name << ": the status page is drawn";
    EXPECT_GT(sceneimage::countPixels(*image, {300, 120, 960, 540}, sceneimage::isShipColour), 500)
        << name << ": the ship is drawn";
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.waitForExit(15.0), 0) << name << ":\n" << program.output();
}

TEST(ContentLocation, StartedOutsideTheRepositoryItDrawsItsFirstFrame) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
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
        expectFirstFrame(screen, c.workingDirectory, c.name);
    }
}

TEST(ContentLocation, AnEmptyOrPartialContentFolderInTheWorkingDirectoryIsPassedOver) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
    struct Case {
        const char* name;
        std::vector<const char*> removed; // from a copy of the repository's Content/
    };
    // clang-format off
    const Case cases[] = {
        {"empty_content", {"Models", "Shaders", "Textures"}},
        {"content_without_its_effects", {"Shaders"}},
        {"content_without_a_floor_texture", {"Textures/floor_normal_map.dds"}},
        {"content_without_the_model", {"Models/bigship1.x"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        ScratchFolder folder{"vantorel-content"};
        ASSERT_FALSE(folder.path().empty());
        fs::copy(fs::path(e2e::repositoryRoot()) / "Content", folder.path() / "Content",
                 fs::copy_options::recursive);
        for (const char* removed : c.removed) {
            fs::remove_all(folder.path() / "Content" / removed);
        }
        expectFirstFrame(screen, folder.path().string(), c.name);
    }
}

TEST(ContentLocation, AnOutOfTreeBuildFindsTheSourceTreesContentFromAnywhere) {
    // Configured as `cmake -S SOURCE -B FOLDER` with the program preset's
    // settings; the program built in this tree stands in for the one that
    // build would compile (the same sources), placed where it would put it.
    ScratchFolder build{"vantorel-content"};
    ASSERT_FALSE(build.path().empty());
    std::string output;
    ASSERT_EQ(e2e::runCommand("",
                              {CMAKE_COMMAND_PATH, "-S", e2e::repositoryRoot(), "-B",
                               build.path().string(), "-G", CMAKE_GENERATOR_NAME,
                               "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBUILD_TESTING=OFF"},
                              &output),
              0)
        << output;
    const fs::path program = build.path() / "app/vantorel";
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(program.parent_path() / "Content",
                               fs::path(e2e::repositoryRoot()) / "Content", error))
        << "the build tree points at the source tree's content";
    placeProgram(program);

    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
    expectFirstFrame(screen, "/tmp", "out_of_tree_build", {program.string()});
}

TEST(ContentLocation, AMissingFileKeepsItsMessageAndNamesEachFolderTried) {
    // The program away from any content: its own folder and parents hold none,
    // and the working directory's Content/ is empty.
    ScratchFolder folder{"vantorel-content"};
    ASSERT_FALSE(folder.path().empty());
    fs::create_directories(folder.path() / "Content");
    const fs::path program = folder.path() / "bin/vantorel";
    placeProgram(program);

    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
    e2e::Program run(screen, {}, folder.path().string(), {program.string()});
    EXPECT_EQ(run.waitForWindow(10.0), 0u) << "the window is never shown";
    EXPECT_EQ(run.waitForExit(10.0), 1) << "a failed start-up";
    const std::string output = run.output();

    EXPECT_NE(output.find("Error: Application initialization failed!\n\nFailed to load "
                          "bigship1.x.\n"),
              std::string::npos)
        << output;
    const fs::path content = folder.path() / "Content";
    const std::string where = "Cannot load " + (content / "Models/bigship1.x").string() +
                              " (no such file); working directory: " + folder.path().string() +
                              "\n";
    EXPECT_NE(output.find(where), std::string::npos) << output;
    std::string tried = "Content folders tried, none holding every file the program loads:\n";
    tried += "  " + content.string() + ": no Models/bigship1.x\n";
    tried += "  " + (folder.path() / "bin/Content").string() + ": no such folder\n";
    EXPECT_NE(output.find(tried), std::string::npos) << output;
    EXPECT_NE(output.find("  " + (folder.path() / "share/vantorel/Content").string() +
                          ": no such folder\n"),
              std::string::npos)
        << "the installed data folder beside bin/:\n"
        << output;
    EXPECT_EQ(output.find("bigship1_hull"), std::string::npos)
        << "only the file that stopped the start-up is named:\n"
        << output;
}

} // namespace
