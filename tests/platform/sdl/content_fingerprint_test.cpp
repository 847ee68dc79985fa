// The content fingerprint a session file carries: the files the program loads
// and nothing else, so a tree that holds the same bytes in them, with or
// without the source tree's README files beside them, gives the same value,
// and one changed byte or a missing file gives another.
#include "platform/sdl/content_fingerprint.h"

#include "platform/content_list.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const fs::path sourceRoot = VANTOREL_SOURCE_ROOT;

// The program's files copied from the source tree, and nothing else.
void copyProgramFiles(const fs::path& root) {
    for (const char* name : content_list::programFiles) {
        const fs::path target = root / name;
        fs::create_directories(target.parent_path());
        fs::copy_file(sourceRoot / name, target);
    }
}

void flipLastByte(const fs::path& file) {
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    io.seekg(-1, std::ios::end);
    const char last = static_cast<char>(io.get());
    io.seekp(-1, std::ios::end);
    io.put(static_cast<char>(last ^ 1));
}

TEST(ContentFingerprint, OnlyTheProgramsFilesCount) {
    ScratchFolder scratch("vantorel-fingerprint");
    ASSERT_FALSE(scratch.path().empty());
    copyProgramFiles(scratch.path());
    const std::uint64_t source = content_files::fingerprintIn(sourceRoot);
    EXPECT_EQ(content_files::fingerprintIn(scratch.path()), source)
        << "the source tree's README files are not content";
    std::ofstream(scratch.path() / "Content" / "Models" / "notes.txt") << "not loaded";
    fs::create_directories(scratch.path() / "Content" / "Extra");
    std::ofstream(scratch.path() / "Content" / "Extra" / "more.dds") << "not loaded either";
    EXPECT_EQ(content_files::fingerprintIn(scratch.path()), source);
}

TEST(ContentFingerprint, OneChangedByteOrAMissingFileChangesIt) {
    const std::uint64_t source = content_files::fingerprintIn(sourceRoot);
    for (const char* name : content_list::programFiles) {
        ScratchFolder scratch("vantorel-fingerprint");
        ASSERT_FALSE(scratch.path().empty());
        copyProgramFiles(scratch.path());
        flipLastByte(scratch.path() / name);
        const std::uint64_t changed = content_files::fingerprintIn(scratch.path());
        EXPECT_NE(changed, source) << name << " with its last byte changed";
        fs::remove(scratch.path() / name);
        const std::uint64_t missing = content_files::fingerprintIn(scratch.path());
        EXPECT_NE(missing, source) << name << " missing";
        EXPECT_NE(missing, changed) << name;
    }
}

} // namespace
