// The Windows file calls: bytes read and written exactly (no text-mode
// translation), UTF-8 names that are not ASCII, devices refused at once,
// one identity however a path is spelled, and files renamed into place.
#include "platform/file/file_identity.h"
#include "platform/file/output_file.h"
#include "platform/file/regular_file.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Bytes that text mode would change: CR LF, a lone LF, Ctrl-Z (end of file
// in text mode) and a zero.
const std::vector<std::uint8_t> awkwardBytes = {'a', '\r', '\n', 'b', '\n', 0x1A, 'c', 0, 'd'};

// path.string() would convert to the narrow encoding in use on Windows, where a character such as
// Ω may have no form. u8string() is UTF-8 on each platform, and its char8_t units are copied one
// for one into a plain string.
std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class WindowsFiles : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with an empty
    // folder_ and writes relative to the working directory.
    void SetUp() override { ASSERT_FALSE(folder_.empty()) << "no scratch folder"; }

    // A path in the test's folder, as the UTF-8 string the program passes.
    std::string path(const std::u8string& name) const { return utf8(folder_ / fs::path(name)); }

    // Writes through the standard library, so the expected bytes do not depend on the calls under
    // test.
    static void writeBytes(const std::string& utf8Path, const std::vector<std::uint8_t>& bytes) {
        // The name is rebuilt as a u8string because fs::path reads a plain char string in the
        // narrow encoding, not as UTF-8.
        std::ofstream out(fs::path(std::u8string(utf8Path.begin(), utf8Path.end())),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // Reads with the call under test, up to 1 << 20 = 1,048,576 bytes. A failed read is recorded
    // but does not stop the test; the caller still gets whatever the vector holds.
    static std::vector<std::uint8_t> readBytes(const std::string& utf8Path) {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(readRegularFile(utf8Path.c_str(), 1 << 20, OverLimit::Refuse, bytes));
        return bytes;
    }

    ScratchFolder scratch_{"vantorel-files"};
    // Must stay declared after scratch_: members are initialized in declaration order, and this
    // one calls scratch_.path().
    const fs::path folder_ = scratch_.path();
};

TEST_F(WindowsFiles, ReadsEveryByteAsWrittenUnderAUtf8Name) {
    const std::string file = path(u8"Schiff \u00e4\u00f6 \u03a9.x");
    writeBytes(file, awkwardBytes);
    EXPECT_EQ(readBytes(file), awkwardBytes);

    std::vector<std::uint8_t> bytes;
    std::string error;
    // awkwardBytes holds 9 bytes, so a limit of 4 is exceeded and Refuse fails with a message that
    // names the limit.
    EXPECT_FALSE(readRegularFile(file.c_str(), 4, OverLimit::Refuse, bytes, &error));
    EXPECT_NE(error.find("larger than 4 bytes"), std::string::npos) << error;
    ASSERT_TRUE(readRegularFile(file.c_str(), 4, OverLimit::ReadPrefix, bytes));
    // ReadPrefix succeeds with one byte more than the limit, 4 + 1 = 5 of the 9, so a cut file can
    // be told from one of exactly 4 bytes.
    EXPECT_EQ(bytes.size(), 5u);
}

TEST_F(WindowsFiles, RefusesFoldersDevicesAndMissingFilesAtOnce) {
    // clang-format off
    const struct { std::string path; std::string expected; } cases[] = {
        {utf8(folder_), "is not a regular file"},
        {"NUL", "is not a regular file"},
        {path(u8"missing.x"), "cannot open"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Starts with one byte in it, so the emptiness check below shows that a refused read
        // clears what the caller passed.
        std::vector<std::uint8_t> bytes = {1};
        std::string error;
        EXPECT_FALSE(readRegularFile(c.path.c_str(), 1024, OverLimit::Refuse, bytes, &error))
            << c.path;
        EXPECT_TRUE(bytes.empty());
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.path << ": " << error;
    }
}

TEST_F(WindowsFiles, InspectingAPathTellsWhatItNamesAndWhichFileItIs) {
    fs::create_directories(folder_ / "a");
    const std::string file = path(u8"a/b.x");
    writeBytes(file, awkwardBytes);
    const PathInfo plain = inspectPath(file.c_str());
    ASSERT_EQ(plain.kind, PathKind::RegularFile);
    // Goes into the folder, out and in again, with backslashes where path() was given a slash: a
    // comparison of the strings would see two files.
    const std::string otherSpelling = utf8(folder_) + "\\a\\..\\a\\b.x";
    EXPECT_EQ(inspectPath(otherSpelling.c_str()).identity, plain.identity);
    // The sibling has the same bytes in the same folder, so an identity drawn from content or size
    // would wrongly match.
    const std::string sibling = path(u8"a/c.x");
    writeBytes(sibling, awkwardBytes);
    EXPECT_FALSE(inspectPath(sibling.c_str()).identity == plain.identity);

    EXPECT_EQ(inspectPath(utf8(folder_ / "a").c_str()).kind, PathKind::Directory);
    EXPECT_EQ(inspectPath(path(u8"a/none.x").c_str()).kind, PathKind::Missing);
    EXPECT_EQ(inspectPath("NUL").kind, PathKind::OtherFile);
}

TEST_F(WindowsFiles, ATemporaryFileReplacesItsTargetOnlyWhenCommitted) {
    const std::string target = path(u8"shot \u00e9.png");
    writeBytes(target, {'o', 'l', 'd'});
    {
        OutputFile file;
        ASSERT_TRUE(file.createTemporary(target.c_str())) << file.error();
        ASSERT_TRUE(file.write(awkwardBytes.data(), awkwardBytes.size())) << file.error();
        // The new bytes are already written but not committed, so the target's name must still
        // give the old ones.
        EXPECT_EQ(readBytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        ASSERT_TRUE(file.commit()) << file.error();
    }
    EXPECT_EQ(readBytes(target), awkwardBytes);
    // One entry is the target alone: the temporary file took its name and left nothing beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

    {
        // Never committed, so leaving the scope must remove the temporary file; the count below
        // stays at 1.
        OutputFile abandoned;
        ASSERT_TRUE(abandoned.createTemporary(target.c_str()));
        ASSERT_TRUE(abandoned.write("new", 3));
    }
    EXPECT_EQ(readBytes(target), awkwardBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(WindowsFiles, AFileBesideItsTargetIsEmptiedThenRenamedOrKept) {
    const std::string target = path(u8"run.vses");
    writeBytes(target + ".partial", {'s', 't', 'a', 'l', 'e'});
    OutputFile file;
    ASSERT_TRUE(file.createBeside(target.c_str(), ".partial")) << file.error();
    ASSERT_TRUE(file.write(awkwardBytes.data(), awkwardBytes.size()));
    ASSERT_TRUE(file.keep()) << file.error();
    EXPECT_EQ(readBytes(target + ".partial"), awkwardBytes);

    // The first object is still in scope, so keep() must also have left the name free to be opened
    // again.
    OutputFile second;
    ASSERT_TRUE(second.createBeside(target.c_str(), ".partial")) << second.error();
    // Two bytes go over the nine kept above. Were the file not emptied first, the target would
    // hold "xy" followed by seven old bytes.
    ASSERT_TRUE(second.write("xy", 2));
    ASSERT_TRUE(second.commit()) << second.error();
    EXPECT_EQ(readBytes(target), (std::vector<std::uint8_t>{'x', 'y'}));
    EXPECT_FALSE(fs::exists(folder_ / "run.vses.partial"));
}

TEST_F(WindowsFiles, TargetsThatAreNotRegularFilesAreRefused) {
    fs::create_directories(folder_ / "folder.png");
    OutputFile file;
    EXPECT_FALSE(file.createTemporary(path(u8"folder.png").c_str()));
    EXPECT_EQ(file.error(), "it is a folder");
    // The same object is used again after a refusal, and its error must now be that of the second
    // call.
    EXPECT_FALSE(file.createTemporary("NUL"));
    EXPECT_EQ(file.error(), "it is not a regular file");

    // A target that became a folder while the file was written stays.
    const std::string target = path(u8"late.png");
    OutputFile late;
    ASSERT_TRUE(late.createTemporary(target.c_str())) << late.error();
    ASSERT_TRUE(late.write("png", 3));
    fs::create_directories(folder_ / "late.png");
    EXPECT_FALSE(late.commit());
    EXPECT_TRUE(fs::is_directory(folder_ / "late.png"));
    // The object is still in scope at the count below, so its temporary file has to be removed by
    // hand. The two entries left are folder.png and late.png.
    late.discard();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

} // namespace

namespace {

// The Windows forms of a target fixed once: its folder is held, so it cannot
// be moved away under the run; a hard link to a file the run reads made at
// the name is refused when written; a read-only file is refused and kept.
class WindowsOutputTargets : public WindowsFiles {
  protected:
    // Fixed targets and protected files outlive a single test, so they are cleared on both sides
    // of each one.
    void SetUp() override {
        forgetOutputTargets(); // what earlier tests fixed and protected
        WindowsFiles::SetUp();
    }
    void TearDown() override {
        forgetOutputTargets(); // the held folders, so that the test's folder can go
        WindowsFiles::TearDown();
    }
};

TEST_F(WindowsOutputTargets, TheFolderIsHeldAndTheNameCheckedWhenWritten) {
    fs::create_directories(folder_ / "shots");
    const std::string target = path(u8"shots/late.png");
    std::string why;
    // late.png does not exist yet; a target can be fixed while only its folder is there.
    ASSERT_TRUE(fixOutputTarget(target.c_str(), why)) << why;
    // With an error_code the refused rename is reported here instead of thrown.
    std::error_code moved;
    fs::rename(folder_ / "shots", folder_ / "moved", moved);
    EXPECT_TRUE(moved) << "the folder of a fixed target cannot be renamed while the run holds it";

    const std::string victim = path(u8"victim.x");
    writeBytes(victim, {'k', 'e', 'e', 'p'});
    // Protection goes by identity, so it also covers names made later; the text given here is what
    // the refusal quotes.
    protectFromOutput(inspectPath(victim.c_str()).identity, "Content/victim.x");
    OutputFile file;
    ASSERT_TRUE(file.createTemporary(target.c_str())) << file.error();
    ASSERT_TRUE(file.write("png", 3));
    // The link appears after createTemporary has accepted the free name, so only a check made in
    // commit() can catch it.
    fs::create_hard_link(folder_ / "victim.x", folder_ / "shots/late.png");
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), "it is Content/victim.x, which the program reads");
    file.discard();
    EXPECT_EQ(readBytes(victim), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_F(WindowsOutputTargets, AReadOnlyTargetIsRefusedAndKept) {
    const std::string target = path(u8"read-only.png");
    writeBytes(target, {'k', 'e', 'e', 'p'});
    // All three write bits go, which the standard library on Windows turns into the file's
    // read-only attribute.
    fs::permissions(folder_ / "read-only.png",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::string why;
    EXPECT_FALSE(fixOutputTarget(target.c_str(), why));
    EXPECT_EQ(why, "it is read-only");
    OutputFile file;
    EXPECT_FALSE(file.createTemporary(target.c_str()));
    EXPECT_EQ(file.error(), "it is read-only");
    EXPECT_EQ(readBytes(target), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(fs::status(folder_ / "read-only.png").permissions() & fs::perms::owner_write,
              fs::perms::none);
    // Windows can refuse to delete a read-only file, which would keep the scratch folder from
    // going. The checks above are EXPECTs, so this line is reached even when one fails.
    fs::permissions(folder_ / "read-only.png", fs::perms::owner_write, fs::perm_options::add);
}

} // namespace
