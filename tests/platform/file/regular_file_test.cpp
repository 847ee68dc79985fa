// readRegularFile: regular files are read whole (or cut after the limit), and
// anything else a path can name is refused without waiting on it.
#include "platform/file/regular_file.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/system_features.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder of its own and runs readRegularFile over tables of paths in it.
// Every table row checks three results together: the return value, the bytes left in the output
// vector and the error text.
class RegularFile : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running; with an empty folder_, the paths
    // built from it would be relative to the working directory.
    void SetUp() override { ASSERT_FALSE(folder_.empty()) << "no scratch folder"; }

    std::string write(const char* name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before a test reads it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    ScratchFolder scratch_{"vantorel_regular_file"};
    // Must stay declared after scratch_, because members are initialised in declaration order and
    // this one reads scratch_.
    const fs::path folder_ = scratch_.path();
};

TEST_F(RegularFile, ReadsWholeFilesAndHandlesTheLimit) {
    const std::string text = write("text", "0123456789");
    const std::string link = (folder_ / "link").string();
    fs::create_symlink(text, link);
    struct Case {
        std::string path;
        std::size_t limit;
        OverLimit overLimit;
        bool ok;
        std::string expected;
    };
    // The limit is inclusive: ten bytes pass at 10 and are refused at 9. ReadPrefix keeps one byte
    // more than the limit, so 4 yields the five bytes "01234", and a result longer than the limit
    // tells the caller the file was cut.
    const Case cases[] = {
        {text, 10, OverLimit::Refuse, true, "0123456789"},
        {link, 10, OverLimit::Refuse, true, "0123456789"}, // a link to a regular file
        {write("empty", ""), 10, OverLimit::Refuse, true, ""},
        {text, 9, OverLimit::Refuse, false, ""},
        {text, 4, OverLimit::ReadPrefix, true, "01234"},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that leftovers would show: a read must replace old contents, and a
        // refusal must clear them.
        std::vector<std::uint8_t> bytes = {1, 2, 3};
        std::string error;
        EXPECT_EQ(readRegularFile(c.path.c_str(), c.limit, c.overLimit, bytes, &error), c.ok)
            << c.path << " " << c.limit << ": " << error;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << c.path;
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
}

// A FIFO with no writer would block an ordinary open for ever; a character
// device would read without end. Both, and directories, are refused at once.
TEST_F(RegularFile, RefusesWhatIsNotARegularFile) {
    VANTOREL_NEEDS(Fifos);
    const std::string fifo = (folder_ / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoLink = (folder_ / "fifo_link").string();
    fs::create_symlink(fifo, fifoLink);
    struct Case {
        std::string path;
        const char* expected;
    };
    const Case cases[] = {
        {fifo, "not a regular file"},
        {fifoLink, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {folder_.string(), "not a regular file"},
        {(folder_ / "missing").string(), "No such file"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        // ReadPrefix rules out size as the reason for a refusal, so /dev/zero has to be turned
        // down for its type.
        EXPECT_FALSE(
            readRegularFile(c.path.c_str(), 1u << 20, OverLimit::ReadPrefix, bytes, &error))
            << c.path;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_TRUE(bytes.empty());
    }
    std::vector<std::uint8_t> bytes;
    // Also covers a refusal when the caller passes no error string.
    EXPECT_FALSE(readRegularFile(nullptr, 10, OverLimit::Refuse, bytes));
}

} // namespace
