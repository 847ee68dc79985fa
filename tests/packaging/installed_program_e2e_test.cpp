// The program as a user gets it: installed with `cmake --install` into a fresh
// prefix, and as the Debian package that CPack makes. Each copy is started far
// from the source tree (in / and in /tmp), must find its content in its own
// data folder and draw its first frame; the window must report the name its
// desktop entry expects.
//
// The package is unpacked into a temporary root with dpkg-deb rather than
// installed with apt-get: the tests run in parallel, as root in CI and as a
// user elsewhere, and an installation would change the machine's /usr, need the
// dpkg lock and outlive a test that is cut short. apt-get checks, in a
// simulation, that the package's dependencies can be met on this machine.
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "vantorel-install-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            fs::remove_all(path_, ignored);
        }
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The value of a key in a desktop entry's [Desktop Entry] group, or "".
std::string desktopEntryValue(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// Files under the prefix (usr/ of the package, or the install prefix) that a
// desktop expects of an installed program.
void expectInstalledLayout(const fs::path& prefix) {
    for (const char* file :
         {"bin/vantorel", "share/vantorel/Content/Models/bigship1.x",
          "share/vantorel/Content/Models/bigship1_hull.dds",
          "share/vantorel/Content/Shaders/parallax_normal_mapping.fx",
          "share/vantorel/Content/Shaders/blinn_phong.fx",
          "share/vantorel/Content/Textures/floor_color_map.dds",
          "share/vantorel/Content/Textures/floor_height_map.dds",
          "share/vantorel/Content/Textures/floor_normal_map.dds",
          "share/applications/vantorel.desktop", "share/man/man1/vantorel.1.gz"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_TRUE(
            fs::is_regular_file(prefix / "share/icons/hicolor" / name / "apps/vantorel.png"))
            << name;
    }
    EXPECT_FALSE(fs::exists(prefix / "share/vantorel/Content/README.md"))
        << "notes stay in the source";
}

// Starts prefix/bin/vantorel in the working directory with an argument it
// ignores, checks its first frame (the ship and the status page), that the
// window's class is the desktop entry's StartupWMClass, and that the close
// button ends it with 0.
void expectFirstFrame(const fs::path& prefix, const std::string& workingDirectory,
                      const std::string& shotName) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok()) << "Xvfb did not start";
    const std::string executable = (prefix / "bin/vantorel").string();
    e2e::Program program(screen, {}, workingDirectory, {executable, "ignored-argument"});
    ASSERT_NE(program.waitForWindow(), 0u) << program.output();
    program.focusProgram();
    e2e::pause(3.0);

    const std::string shot =
        (fs::path(VANTOREL_BINARY_ROOT) / "e2e_screenshots" / shotName).string();
    fs::create_directories(fs::path(shot).parent_path());
    ASSERT_TRUE(program.windowScreenshot(shot));
    const auto image = sceneimage::readImage(shot);
    ASSERT_TRUE(image.has_value()) << shot;
    EXPECT_GT(sceneimage::countPixels(*image, image->whole(), sceneimage::isShipColour), 500)
        << "the ship, read from the installed content: " << shot;
    EXPECT_GT(sceneimage::countPixels(*image, {0, 0, 420, 240}, sceneimage::isHudYellow), 400)
        << "the status page: " << shot;

    const std::string wmClass =
        desktopEntryValue(prefix / "share/applications/vantorel.desktop", "StartupWMClass");
    EXPECT_NE(wmClass, "");
    EXPECT_EQ(program.windowClass(), wmClass) << "launchers group the window with its entry";

    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.waitForExit(15.0), 0) << program.output();
}

TEST(InstalledProgram, CmakeInstallRunsFromAnyWorkingDirectory) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path prefix = scratch.path() / "prefix";
    std::string output;
    ASSERT_EQ(e2e::runCommand("",
                              {CMAKE_COMMAND_PATH, "--install", VANTOREL_BINARY_ROOT, "--prefix",
                               prefix.string()},
                              &output),
              0)
        << output;
    expectInstalledLayout(prefix);
    expectFirstFrame(prefix, "/", "installed_first_frame.png");
}

TEST(InstalledProgram, DebianPackageUnpacksRunsAndIsRemoved) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    std::string output;
    ASSERT_EQ(e2e::runCommand("",
                              {CPACK_COMMAND_PATH, "--config",
                               std::string(VANTOREL_BINARY_ROOT) + "/CPackConfig.cmake", "-G",
                               "DEB", "-B", scratch.path().string()},
                              &output),
              0)
        << output;
    fs::path package;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        if (entry.path().extension() == ".deb") {
            package = entry.path();
        }
    }
    ASSERT_FALSE(package.empty()) << output;
    EXPECT_EQ(package.filename().string().rfind("vantorel_" VANTOREL_VERSION "_", 0), 0u)
        << package.filename();

    // Dependencies found from the shared libraries the program links, and
    // every one of them can be met here.
    std::string depends;
    ASSERT_EQ(e2e::runCommand("", {"dpkg-deb", "--field", package.string(), "Depends"}, &depends),
              0);
    for (const char* library : {"libsdl2-2.0-0", "libepoxy0", "libfreetype6", "libfontconfig1",
                                "zlib1g", "libc6", "libstdc++6", "fonts-liberation2"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    }
    std::string simulation;
    EXPECT_EQ(e2e::runCommand("", {"apt-get", "--simulate", "--quiet", "install", package.string()},
                              &simulation),
              0)
        << simulation;
    EXPECT_NE(simulation.find("Inst vantorel"), std::string::npos) << simulation;

    // Everything lives under /usr.
    std::string contents;
    ASSERT_EQ(e2e::runCommand("", {"dpkg-deb", "--contents", package.string()}, &contents), 0);
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t path = line.find(" ./");
        ASSERT_NE(path, std::string::npos) << line;
        const std::string name = line.substr(path + 1);
        EXPECT_TRUE(name == "./" || name.rfind("./usr/", 0) == 0) << name;
    }

    const fs::path root = scratch.path() / "root";
    ASSERT_EQ(
        e2e::runCommand("", {"dpkg-deb", "--extract", package.string(), root.string()}, &output), 0)
        << output;
    expectInstalledLayout(root / "usr");
    expectFirstFrame(root / "usr", "/tmp", "package_first_frame.png");

    fs::remove_all(root);
    EXPECT_FALSE(fs::exists(root / "usr/bin/vantorel")) << "removed";
}

} // namespace
