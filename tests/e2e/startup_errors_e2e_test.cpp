// Start-up failures in the real program: each content file missing or
// corrupt in a copy of Content/, the program started from the copy's parent.
// The program runs from a link in that folder's bin/, so that no folder in
// its content search (its own and their parents) holds the repository's
// Content/ to fall back on.
// Each prints its error box's text on standard error, shows no window and
// exits with code 0; an effect that does not compile shows the compiler's text.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A copy of the repository's Content/ in a folder of its own, removed at the end.
class ContentCopy {
  public:
    ContentCopy() {
        static int serial = 0;
        root_ = fs::temp_directory_path() /
                ("vantorel-content-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(root_);
        fs::copy(fs::path(e2e::repositoryRoot()) / "Content", root_ / "Content",
                 fs::copy_options::recursive);
        fs::create_directories(root_ / "bin");
        std::error_code error;
        fs::create_hard_link(e2e::programPath(), program(), error);
        if (error) {
            fs::copy_file(e2e::programPath(), program());
        }
    }
    ~ContentCopy() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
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
    fs::path root_;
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
        EXPECT_EQ(outcome.exitCode, 0) << c.file << "\n" << outcome.output;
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
        EXPECT_EQ(outcome.exitCode, 0) << c.file << "\n" << outcome.output;
        EXPECT_FALSE(outcome.windowShown) << c.file;
        EXPECT_NE(outcome.output.find(failed + c.message), std::string::npos)
            << c.file << (c.fifo ? " as a FIFO" : " as a huge TGA header") << "\n"
            << outcome.output;
    }
}

TEST_F(StartupErrorsTest, AllThreeFloorTexturesMissingNamesTheColourMap) {
    ContentCopy content;
    for (const char* name : {"color", "height", "normal"}) {
        content.remove(std::string("Content/Textures/floor_") + name + "_map.dds");
    }
    const Outcome outcome = runFrom(screen_, content);
    EXPECT_EQ(outcome.exitCode, 0);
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
        EXPECT_EQ(outcome.exitCode, 0) << name;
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
    EXPECT_EQ(outcome.exitCode, 0);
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
