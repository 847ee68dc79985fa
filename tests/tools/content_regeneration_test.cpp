// Runs each content generator into a fresh temporary folder and checks that it
// writes exactly the committed files (Content/, packaging/icons/).
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// Each parameter names a generator executable, the committed folder it reproduces and the files it
// must write. The parameterised test spawns that program on a scratch folder, counts what
// appeared, then compares every listed file byte by byte with the committed copy. A separate test
// expects a nonzero result from the same programs when their output cannot be written. Both go
// through runGenerator, so a generator is judged by its exit status and its files.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty vector, not an error, so callers must check for
// emptiness themselves.
std::vector<char> readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs program with one argument, without a shell; returns its exit status.
int runGenerator(const std::string& program, const std::string& argument) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number directly. The -1 used for failures lies outside the 0 to
    // 255 of a real exit status.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // WIFEXITED is false for a child ended by a signal, so a crash gives -1, not a misleading
    // status.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

struct Generated {
    const char* generator;
    const char* contentFolder;
    std::vector<const char*> files;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Generated.
void PrintTo(const Generated& generated, std::ostream* out) {
    *out << generated.generator;
}

std::string generatorName(const testing::TestParamInfo<Generated>& info) {
    // Indexed by position: keep the order and number of names in step with the values in
    // INSTANTIATE_TEST_SUITE_P, or the index picks a wrong name or runs past the array.
    static const char* const names[] = {"FloorTextures", "ShipModel", "Icon"};
    return names[info.index];
}

class ContentRegeneration : public testing::TestWithParam<Generated> {};

TEST_P(ContentRegeneration, WritesTheCommittedBytes) {
    const Generated& generated = GetParam();
    ScratchFolder scratch{"vantorel-content"};
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_EQ(runGenerator(generated.generator, scratch.path().string()), 0) << generated.generator;

    std::size_t written = 0;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        (void)entry;
        ++written;
    }
    // With the loop below finding each listed name, an equal count rules out extras: a ninth icon
    // gives 9 against 8.
    EXPECT_EQ(written, generated.files.size()) << "the generator wrote unexpected files";

    const fs::path committed = fs::path(VANTOREL_SOURCE_ROOT) / generated.contentFolder;
    for (const char* name : generated.files) {
        SCOPED_TRACE(name);
        const std::vector<char> fresh = readBytes(scratch.path() / name);
        const std::vector<char> stored = readBytes(committed / name);
        // Without this, a file missing on both sides would compare equal as two empty vectors.
        ASSERT_FALSE(fresh.empty());
        ASSERT_EQ(fresh.size(), stored.size());
        EXPECT_TRUE(fresh == stored)
            << "regenerate with: " << generated.generator << " " << committed.string();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generators, ContentRegeneration,
    testing::Values(
        Generated{FLOOR_TEXTURES_GENERATOR,
                  "Content/Textures",
                  {"floor_color_map.dds", "floor_height_map.dds", "floor_normal_map.dds"}},
        Generated{SHIP_MODEL_GENERATOR, "Content/Models", {"bigship1.x", "bigship1_hull.dds"}},
        Generated{ICON_GENERATOR,
                  "packaging/icons",
                  {"vantorel-16.png", "vantorel-22.png", "vantorel-24.png", "vantorel-32.png",
                   "vantorel-48.png", "vantorel-64.png", "vantorel-128.png", "vantorel-256.png"}}),
    generatorName);

TEST(ContentRegeneration, GeneratorsFailWhenTheyCannotWrite) {
    const std::string missing = "/nonexistent/vantorel/content";
    EXPECT_NE(runGenerator(FLOOR_TEXTURES_GENERATOR, missing), 0);
    EXPECT_NE(runGenerator(SHIP_MODEL_GENERATOR, missing), 0);
    EXPECT_NE(runGenerator(ICON_GENERATOR, missing), 0);

    // A folder standing where an output file should go cannot be written over.
    ScratchFolder scratch{"vantorel-content"};
    ASSERT_FALSE(scratch.path().empty());
    // One blocked output per generator; the names don't overlap, so a single scratch folder serves
    // all three.
    fs::create_directory(scratch.path() / "floor_normal_map.dds");
    fs::create_directory(scratch.path() / "bigship1.x");
    fs::create_directory(scratch.path() / "vantorel-48.png");
    EXPECT_NE(runGenerator(FLOOR_TEXTURES_GENERATOR, scratch.path().string()), 0);
    EXPECT_NE(runGenerator(SHIP_MODEL_GENERATOR, scratch.path().string()), 0);
    EXPECT_NE(runGenerator(ICON_GENERATOR, scratch.path().string()), 0);
}

} // namespace
