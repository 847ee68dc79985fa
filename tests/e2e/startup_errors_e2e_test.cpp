// Start-up failures in the real program: each content file missing or
// corrupt in a copy of Content/, the program started from the copy's parent;
// no display, no OpenGL 3.3 device, no window; a bad command line. Each prints
// its error box's text (or its own line) on standard error, shows no window
// and exits with code 1 (2 for the command line); an effect that does not
// compile shows the compiler's text. For the content cases the program runs
// from a link in the copy's bin/, so that no folder in its content search
// (its own and their parents) holds the repository's Content/ to fall back on.
#include "tests/e2e/harness.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A copy of the repository's Content/ in a folder of its own, removed at the end.
class ContentCopy {
  public:
    ContentCopy() {
        fs::copy(fs::path(e2e::repositoryRoot()) / "Content", root_ / "Content",
                 fs::copy_options::recursive);
        fs::create_directories(root_ / "bin");
        std::error_code error;
        fs::create_hard_link(e2e::programPath(), program(), error);
        if (error) {
            fs::copy_file(e2e::programPath(), program());
        }
    }
    ContentCopy(const ContentCopy&) = delete;
    ContentCopy& operator=(const ContentCopy&) = delete;

    const fs::path& root() const { return root_; }
    fs::path program() const { return root_ / "bin/vantorel"; }
    fs::path file(const std::string& relative) const { return root_ / relative; }
    void remove(const std::string& relative) const { fs::remove(file(relative)); }
    void write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(file(relative), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(file(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    ScratchFolder scratch_{"vantorel-content"};
    fs::path root_ = scratch_.path();
};

struct Outcome {
    std::optional<int> exitCode;
    bool windowShown = false;
    std::string output;
};

Outcome runFrom(const e2e::VirtualScreen& screen, const ContentCopy& content) {
    e2e::Program program(screen, {}, content.root().string(), {content.program().string()});
    Outcome outcome;
    outcome.windowShown = program.waitForWindow(20.0) != 0;
    outcome.exitCode = program.waitForExit(20.0);
    outcome.output = program.output();
    return outcome;
}

const std::string failed = "Error: Application initialization failed!\n\n";

class StartupErrorsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(screen_.ok()) << "Xvfb did not start"; }
    e2e::VirtualScreen screen_;
};

TEST_F(StartupErrorsTest, EachMissingOrCorruptFileShowsItsMessage) {
    enum class Damage { Missing, Garbage, Truncated };
    struct Case {
        const char* file;
        Damage damage;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"Content/Models/bigship1.x", Damage::Missing, "Failed to load bigship1.x."},
        {"Content/Models/bigship1.x", Damage::Garbage, "Failed to load bigship1.x."},
        {"Content/Models/bigship1.x", Damage::Truncated, "Failed to load bigship1.x."},
        {"Content/Models/bigship1_hull.dds", Damage::Missing, "Failed to load bigship1.x."},
        {"Content/Models/bigship1_hull.dds", Damage::Truncated, "Failed to load bigship1.x."},
        {"Content/Shaders/parallax_normal_mapping.fx", Damage::Missing, "Failed to load parallax_normal_mapping.fx."},
        {"Content/Shaders/blinn_phong.fx", Damage::Missing, "Failed to load blinn_phong.fx."},
        {"Content/Textures/floor_color_map.dds", Damage::Missing, "Failed to load floor_color_map.dds."},
        {"Content/Textures/floor_color_map.dds", Damage::Garbage, "Failed to load floor_color_map.dds."},
        {"Content/Textures/floor_height_map.dds", Damage::Truncated, "Failed to load floor_height_map.dds."},
        {"Content/Textures/floor_normal_map.dds", Damage::Missing, "Failed to load floor_normal_map.dds."},
        {"Content/Textures/floor_normal_map.dds", Damage::Garbage, "Failed to load floor_normal_map.dds."},
    };
    // clang-format on
    for (const Case& c : cases) {
        ContentCopy content;
        switch (c.damage) {
        case Damage::Missing:
            content.remove(c.file);
            break;
        case Damage::Garbage:
            content.write(c.file, std::string(300, '\x7f') + "not what the name says");
            break;
        case Damage::Truncated:
            content.write(c.file, content.read(c.file).substr(0, 200));
            break;
        }
        const Outcome outcome = runFrom(screen_, content);
        EXPECT_EQ(outcome.exitCode, 1) << c.file << "\n" << outcome.output;
        EXPECT_FALSE(outcome.windowShown) << c.file;
        EXPECT_NE(outcome.output.find(failed + c.message), std::string::npos)
            << c.file << " " << static_cast<int>(c.damage) << "\n"
            << outcome.output;
    }
}

// Content that would make a reader wait or work without end: a FIFO in place of
// any content file (opening it would wait for a writer), and an 18-byte TGA
// header declaring 4112 x 14884 pixels in place of a texture (it would decode
// to 245 MB of zeros). Each is refused at once with its file's message; a run
// that waited would miss the exit the harness waits for.
TEST_F(StartupErrorsTest, HostileContentIsRefusedAtOnce) {
    const std::string hugeTgaHeader("\0\1\1\0\0\1\0\x18\0\0\0\0\x10\x10\x24\x3a\x08\0", 18);
    struct Case {
        const char* file;
        bool fifo; // otherwise the TGA header
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"Content/Shaders/parallax_normal_mapping.fx", true, "Failed to load parallax_normal_mapping.fx."},
        {"Content/Shaders/blinn_phong.fx", true, "Failed to load blinn_phong.fx."},
        {"Content/Models/bigship1.x", true, "Failed to load bigship1.x."},
        {"Content/Models/bigship1_hull.dds", true, "Failed to load bigship1.x."},
        {"Content/Textures/floor_normal_map.dds", true, "Failed to load floor_normal_map.dds."},
        {"Content/Models/bigship1_hull.dds", false, "Failed to load bigship1.x."},
        {"Content/Textures/floor_color_map.dds", false, "Failed to load floor_color_map.dds."},
    };
    // clang-format on
    for (const Case& c : cases) {
        ContentCopy content;
        if (c.fifo) {
            content.remove(c.file);
            ASSERT_EQ(mkfifo(content.file(c.file).c_str(), 0600), 0) << c.file;
        } else {
            content.write(c.file, hugeTgaHeader);
        }
        const Outcome outcome = runFrom(screen_, content);
        EXPECT_EQ(outcome.exitCode, 1) << c.file << "\n" << outcome.output;
        EXPECT_FALSE(outcome.windowShown) << c.file;
        EXPECT_NE(outcome.output.find(failed + c.message), std::string::npos)
            << c.file << (c.fifo ? " as a FIFO" : " as a huge TGA header") << "\n"
            << outcome.output;
    }
}

// Every kind of start-up failure, from the display to the content, with the
// line it prints and its exit code. The environment entries take away what
// the program needs: the display, an OpenGL 3.3 device (Mesa told to offer
// no more than an older version), or the OpenGL library SDL creates the
// window with.
TEST_F(StartupErrorsTest, EveryStartUpFailureExitsWithOne) {
    enum class Display { None, Screen };
    // Without a runtime folder no Wayland compositor can be reached either.
    const std::string noRuntime = "XDG_RUNTIME_DIR=/nonexistent-vantorel-runtime";
    enum class Damage { None, MissingModel, BrokenTexture };
    struct Case {
        const char* name;
        Display display;
        std::vector<std::string> environment;
        Damage damage;
        const char* output; // the start of its line on standard error, "" for none
        int exitCode;
    };
    // clang-format off
    const Case cases[] = {
        {"no display", Display::None, {noRuntime}, Damage::None, "No display found: ", 1},
        {"no display, X11 asked for", Display::None, {noRuntime, "SDL_VIDEODRIVER=x11"}, Damage::None, "No display found: SDL_VIDEODRIVER=x11: ", 1},
        {"missing content file", Display::Screen, {}, Damage::MissingModel, "Error: Application initialization failed!\n\nFailed to load bigship1.x.", 1},
        {"broken content file", Display::Screen, {}, Damage::BrokenTexture, "Error: Application initialization failed!\n\nFailed to load floor_normal_map.dds.", 1},
        {"OpenGL 2.1 only", Display::Screen, {"MESA_GL_VERSION_OVERRIDE=2.1"}, Damage::None, "Error: Direct3D initialization failed!\n", 1},
        {"OpenGL 3.0 only", Display::Screen, {"MESA_GL_VERSION_OVERRIDE=3.0"}, Damage::None, "Error: Direct3D initialization failed!\n", 1},
        {"no OpenGL library for the window", Display::Screen, {"SDL_OPENGL_LIBRARY=/nonexistent/libGL.so.1"}, Damage::None, "", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        ContentCopy content;
        if (c.damage == Damage::MissingModel) {
            content.remove("Content/Models/bigship1.x");
        } else if (c.damage == Damage::BrokenTexture) {
            const std::string file = "Content/Textures/floor_normal_map.dds";
            content.write(file, content.read(file).substr(0, 200));
        }
        const std::string display = c.display == Display::Screen ? screen_.display() : "";
        e2e::Program program(display, c.environment, content.root().string(),
                             {content.program().string()});
        const bool windowShown = program.waitForWindow(20.0) != 0;
        const std::optional<int> exitCode = program.waitForExit(20.0);
        const std::string output = program.output();
        EXPECT_EQ(exitCode, c.exitCode) << c.name << "\n" << output;
        EXPECT_FALSE(windowShown) << c.name;
        if (c.output[0] == '\0') {
            EXPECT_EQ(output, "") << c.name;
        } else {
            EXPECT_NE(output.find(c.output), std::string::npos) << c.name << "\n" << output;
        }
    }
}

// A bad command line ends the program with exit code 2 on a working display,
// without a window: the refusal is all it prints.
TEST_F(StartupErrorsTest, ABadOptionExitsWithTwoBeforeAnyWindow) {
    // clang-format off
    const std::vector<std::string> commandLines[] = {
        {"--frams", "10"},
        {"--frames=abc"},
        {"--stats=xml"},
        {"--screenshot", "x"},
        {"--frames"},
    };
    // clang-format on
    for (const std::vector<std::string>& arguments : commandLines) {
        std::vector<std::string> command = {e2e::programPath()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        e2e::Program program(screen_, {}, e2e::repositoryRoot(), command);
        const bool windowShown = program.waitForWindow(20.0) != 0;
        const std::optional<int> exitCode = program.waitForExit(20.0);
        const std::string output = program.output();
        EXPECT_EQ(exitCode, 2) << arguments.front() << "\n" << output;
        EXPECT_FALSE(windowShown) << arguments.front();
        EXPECT_EQ(output.rfind("vantorel: ", 0), 0u) << output;
        EXPECT_NE(output.find("(see vantorel --help)\nUsage: vantorel [--help | --version]\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("Error:"), std::string::npos) << output;
    }
}

TEST_F(StartupErrorsTest, AllThreeFloorTexturesMissingNamesTheColourMap) {
    ContentCopy content;
    for (const char* name : {"color", "height", "normal"}) {
        content.remove(std::string("Content/Textures/floor_") + name + "_map.dds");
    }
    const Outcome outcome = runFrom(screen_, content);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.output.find(failed + "Failed to load floor_color_map.dds."),
              std::string::npos)
        << outcome.output;
}

TEST_F(StartupErrorsTest, AnEffectThatDoesNotCompileShowsTheCompilersText) {
    for (const std::string name : {"parallax_normal_mapping", "blinn_phong"}) {
        ContentCopy content;
        const std::string file = "Content/Shaders/" + name + ".fx";
        // A line of nonsense at the very top: the message names the file and a line.
        content.write(file, "this is not ( an effect\n" + content.read(file));
        const Outcome outcome = runFrom(screen_, content);
        EXPECT_EQ(outcome.exitCode, 1) << name;
        EXPECT_FALSE(outcome.windowShown) << name;
        EXPECT_NE(outcome.output.find(failed + file + "("), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("Failed to load " + name + ".fx."), std::string::npos)
            << outcome.output;
    }
}

TEST_F(StartupErrorsTest, AShaderErrorDeeperInTheFileIsReportedAtItsLine) {
    ContentCopy content;
    const std::string file = "Content/Shaders/parallax_normal_mapping.fx";
    std::string text = content.read(file);
    const std::size_t main = text.find("void ");
    ASSERT_NE(main, std::string::npos);
    const std::size_t bodyStart = text.find('{', main);
    ASSERT_NE(bodyStart, std::string::npos);
    text.insert(bodyStart + 1, " undeclaredVariable = 1; ");
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + bodyStart, '\n'));
    content.write(file, text);
    const Outcome outcome = runFrom(screen_, content);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.output.find(failed + file + "("), std::string::npos) << outcome.output;
    const std::string where = file + "(" + std::to_string(line) + ")";
    const std::size_t first = outcome.output.find(where);
    EXPECT_NE(first, std::string::npos) << "line " << line << "\n" << outcome.output;
    // Both floor techniques use the broken function; the box names it once.
    const std::string firstLine =
        outcome.output.substr(first, outcome.output.find('\n', first) + 1 - first);
    EXPECT_EQ(outcome.output.find(firstLine, first + 1), std::string::npos) << outcome.output;
}

} // namespace
