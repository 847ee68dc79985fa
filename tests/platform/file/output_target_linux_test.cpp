// Output targets fixed once, on the desktop's file system: a link made or
// changed at a target's name, its folder swapped for a link, a hard link to a
// file the run reads, a read-only file. (The browser's file calls resolve a
// folder by its path again, and the page writes no output files.)
#include "platform/file/file_identity.h"
#include "platform/file/output_file.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeWhole(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A target fixed at start-up, then changed under the run before or while it
// is written: a link made at its name, a link pointed elsewhere, its folder
// swapped for a link, a hard link to a file the run reads. The write goes to
// the folder and name fixed at start-up or is refused; the file the change
// points to is never touched.
TEST(OutputTargetFixedOnce, ALinkMadeOrChangedDuringTheRunCannotRedirectTheWrite) {
    forgetOutputTargets(); // what earlier tests fixed and protected
    ScratchFolder scratch("vantorel-output-target");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path root = scratch.path();
    enum class Step { BeforeCreate, BeforeCommit };
    struct Case {
        const char* what;
        bool recording; // createBeside(".partial"), else createTemporary
        Step when;
        std::string said; // the refusal, or "" when the write lands where it was fixed
    };
    // clang-format off
    const Case cases[] = {
        {"a link made at the name before the file is begun", false, Step::BeforeCreate,
         "it became a symbolic link after it was checked"},
        {"a link made at the name while the file is written", false, Step::BeforeCommit,
         "it became a symbolic link after it was checked"},
        {"the recording's name made a link before its final rename", true, Step::BeforeCommit,
         "it became a symbolic link after it was checked"},
        {"the recording's .partial made a link before it is opened", true, Step::BeforeCreate,
         ".partial: it is a symbolic link"},
        {"a hard link to a file the run reads made at the name", false, Step::BeforeCommit,
         "it is Content/victim, which the program reads"},
    };
    // clang-format on
    int n = 0;
    for (const Case& c : cases) {
        const fs::path folder = root / std::to_string(n++);
        fs::create_directories(folder);
        const fs::path victim = folder / "victim";
        writeWhole(victim, "content");
        protectFromOutput(inspectPath(victim.c_str()).identity, "Content/victim");
        const fs::path target = folder / (c.recording ? "run.vses" : "late.png");
        std::string why;
        ASSERT_TRUE(fixOutputTarget(target.c_str(), why)) << c.what << ": " << why;
        const auto attack = [&] {
            if (std::string(c.what).find("hard link") != std::string::npos) {
                fs::create_hard_link(victim, target);
            } else if (c.recording && c.when == Step::BeforeCreate) {
                fs::create_symlink(victim, target.string() + ".partial");
            } else {
                fs::create_symlink(victim, target);
            }
        };
        OutputFile file;
        bool made = false;
        if (c.when == Step::BeforeCreate) {
            attack();
        }
        made = c.recording ? file.createBeside(target.c_str(), ".partial")
                           : file.createTemporary(target.c_str());
        if (made) {
            ASSERT_TRUE(file.write("picture", 7)) << c.what;
            if (c.when == Step::BeforeCommit) {
                attack();
            }
            made = file.commit();
        }
        EXPECT_FALSE(made) << c.what;
        EXPECT_NE(file.error().find(c.said), std::string::npos) << c.what << ": " << file.error();
        EXPECT_EQ(readWhole(victim), "content") << c.what;
        file.discard();
    }
}

// A link pointed elsewhere during the run, and the target's folder swapped
// for a link to another folder: the write lands in the file and folder fixed
// at start-up.
TEST(OutputTargetFixedOnce, TheWriteGoesWhereTheTargetWasWhenFixed) {
    forgetOutputTargets(); // what earlier tests fixed and protected
    ScratchFolder scratch("vantorel-output-target");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path root = scratch.path();
    fs::create_directories(root / "shots");
    fs::create_directories(root / "elsewhere");
    writeWhole(root / "first.png", "first");
    writeWhole(root / "second.png", "second");
    fs::create_symlink(root / "first.png", root / "link.png");
    std::string why;
    ASSERT_TRUE(fixOutputTarget((root / "link.png").c_str(), why)) << why;
    ASSERT_TRUE(fixOutputTarget((root / "shots/late.png").c_str(), why)) << why;

    fs::remove(root / "link.png");
    fs::create_symlink(root / "second.png", root / "link.png");
    fs::rename(root / "shots", root / "shots-moved");
    fs::create_directory_symlink(root / "elsewhere", root / "shots");

    for (const fs::path& target : {root / "link.png", root / "shots/late.png"}) {
        OutputFile file;
        ASSERT_TRUE(file.createTemporary(target.c_str())) << target << ": " << file.error();
        ASSERT_TRUE(file.write("picture", 7));
        ASSERT_TRUE(file.commit()) << target << ": " << file.error();
    }
    EXPECT_EQ(readWhole(root / "first.png"), "picture") << "the file the link named when fixed";
    EXPECT_EQ(readWhole(root / "second.png"), "second");
    EXPECT_EQ(readWhole(root / "shots-moved/late.png"), "picture") << "the folder opened then";
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

// Two outputs of one run that are one file by other spellings (a folder
// link, ".."): the second is refused when it is fixed.
TEST(OutputTargetFixedOnce, TwoSpellingsOfOneFileCannotBothBeFixed) {
    forgetOutputTargets();
    ScratchFolder scratch("vantorel-output-target");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path root = scratch.path();
    fs::create_directories(root / "runs");
    fs::create_directory_symlink(root / "runs", root / "alias");
    std::string why;
    ASSERT_TRUE(fixOutputTarget((root / "runs/x.vses").c_str(), why)) << why;
    ASSERT_TRUE(fixOutputTarget((root / "runs/x.vses.partial").c_str(), why)) << why;
    for (const fs::path& other : {root / "alias/x.vses", root / "runs/../alias/x.vses.partial"}) {
        EXPECT_FALSE(fixOutputTarget(other.c_str(), why)) << other;
        EXPECT_NE(why.find("it is the same file as " + (root / "runs/x.vses").string()),
                  std::string::npos)
            << why;
    }
    EXPECT_TRUE(fixOutputTarget((root / "alias/y.png").c_str(), why)) << why;
    forgetOutputTargets();
}

// A read-only file (mode 444) is refused, at start-up and when written, and
// keeps its bytes and its mode: its mode says it is not to be replaced (and a
// replacement would not have it). Root, whom the mode does not stop, is
// refused alike.
TEST(OutputTargetFixedOnce, AReadOnlyTargetIsRefusedAndKeptAsItWas) {
    forgetOutputTargets(); // what earlier tests fixed and protected
    ScratchFolder scratch("vantorel-output-target");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path root = scratch.path();
    for (const char* name : {"shot.png", "run.vses.partial"}) {
        writeWhole(root / name, "keep");
        fs::permissions(root / name,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    std::string why;
    EXPECT_FALSE(fixOutputTarget((root / "shot.png").c_str(), why));
    EXPECT_EQ(why, "it is read-only");
    OutputFile file;
    EXPECT_FALSE(file.createTemporary((root / "shot.png").c_str()));
    EXPECT_EQ(file.error(), "it is read-only");
    EXPECT_FALSE(file.createBeside((root / "run.vses").c_str(), ".partial"));
    EXPECT_NE(file.error().find("run.vses.partial: "), std::string::npos) << file.error();
    for (const char* name : {"shot.png", "run.vses.partial"}) {
        EXPECT_EQ(readWhole(root / name), "keep") << name;
        EXPECT_EQ(fs::status(root / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
}

} // namespace
