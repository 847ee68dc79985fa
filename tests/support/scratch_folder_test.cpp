// ScratchFolder on every target: a fresh folder for its owner alone, and one
// folder for the whole program.
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(ScratchFolder, IsAnEmptyFolderAtFirst) {
    const ScratchFolder scratch("vantorel-scratch-test");
    ASSERT_TRUE(fs::is_directory(scratch.path()));
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(ScratchFolder, TheProgramsFolderIsOneFolderForEveryCall) {
    const fs::path& folder = programScratchFolder();
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(&programScratchFolder(), &folder);
    EXPECT_EQ(folder.filename().string().rfind("vantorel-test-program-", 0), 0u) << folder;
}

} // namespace
