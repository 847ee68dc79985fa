// writeOpaquePng: the picture reads back as written, opaque; a write that
// fails part-way (a file size limit stands in for a full disk) says why,
// leaves an existing file as it was and no cut file; a target that is not a
// regular file is refused without being opened.
#include "platform/image/image.h"
#include "platform/image/png_file.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/system_features.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class PngFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder_.empty()) << "no scratch folder"; }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    // Counts what lies directly in the scratch folder, so a temporary file left there by the
    // writer shows up as an extra entry.
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A picture of noise, which compresses badly, so its file is large.
    static std::vector<std::uint8_t> noise(int width, int height) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height) * 4);
        std::uint32_t state = 12345;
        for (std::uint8_t& byte : rgba) {
            // The fixed start value gives the same noise on every run; the product wraps modulo
            // 2^32, and the top byte is taken because the low bits of such a generator repeat
            // after short periods.
            state = state * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        return rgba;
    }

    // Must stay above folder_, whose initialiser asks it for the path.
    ScratchFolder scratch_{"vantorel_png_file"};
    const fs::path folder_ = scratch_.path();
};

TEST_F(PngFile, APictureReadsBackAsWrittenAndOpaque) {
    const std::string file = path("shot.png");
    std::vector<std::uint8_t> rgba = noise(5, 3);
    // Kept apart from the buffer handed to the writer, so the comparison below holds whatever the
    // call does to that buffer.
    const std::vector<std::uint8_t> original = rgba;
    std::string error;
    ASSERT_TRUE(writeOpaquePng(file.c_str(), 5, 3, rgba, &error)) << error;
    DecodedImage image;
    ASSERT_TRUE(readImageFile(file.c_str(), image, &error)) << error;
    ASSERT_EQ(image.width, 5u);
    ASSERT_EQ(image.height, 3u);
    ASSERT_EQ(image.levels.at(0).data.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        // Bytes 3, 7, 11 and so on are alpha and must read back as 0xFF although the noise put
        // other values there; the colour bytes must be unchanged.
        EXPECT_EQ(image.levels[0].data[i], i % 4 == 3 ? 0xFF : original[i]) << "byte " << i;
    }
    EXPECT_EQ(entries(), 1u);
}

TEST_F(PngFile, AFailedWriteSaysWhyAndLeavesNoCutFile) {
    VANTOREL_NEEDS(FileSizeLimits);
    const std::string existing = path("existing.png");
    std::ofstream(existing, std::ios::binary) << "the picture of an earlier run";
    const std::string fresh = path("fresh.png");
    // One target already has contents that must survive, the other does not exist and must not
    // appear.
    for (const std::string& target : {existing, fresh}) {
        std::vector<std::uint8_t> rgba = noise(256, 256); // about 256 KiB of PNG
        std::string error;
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write fails with EFBIG instead, so this has to come before the
        // limit is lowered.
        const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        // Only the soft limit changes. The hard limit stays as it was, so the process may raise
        // the soft one again without privileges.
        lowered.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &lowered);
        const bool written = writeOpaquePng(target.c_str(), 256, 256, rgba, &error);
        // The limit holds for the whole process, so it is restored before any expectation can
        // write output, and before the signal gets its old handling back.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        EXPECT_FALSE(written) << target;
        EXPECT_EQ(error, std::strerror(EFBIG)) << target;
    }
    EXPECT_EQ(read(existing), "the picture of an earlier run");
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(entries(), 1u); // no temporary file left behind
}

TEST_F(PngFile, TargetsThatAreNotRegularFilesAreRefused) {
    VANTOREL_NEEDS(Fifos);
    const std::string fifo = path("fifo.png");
    // Nothing reads from this FIFO, so a writer that opened it in blocking mode would hang the
    // test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string target;
        std::string said;
    };
    // clang-format off
    const Case cases[] = {
        {fifo, "it is not a regular file"},
        {"/dev/full", "it is not a regular file"},
        {folder_.string(), "it is a folder"},
        {path("missing/shot.png"), std::strerror(ENOENT)},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgba = noise(4, 4);
        std::string error;
        EXPECT_FALSE(writeOpaquePng(c.target.c_str(), 4, 4, rgba, &error)) << c.target;
        EXPECT_EQ(error, c.said) << c.target;
    }
    // Only the FIFO itself remains: no temporary file was left and the folder "missing" was not
    // created.
    EXPECT_EQ(entries(), 1u);
}

} // namespace
