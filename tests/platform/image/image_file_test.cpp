// readImageFile: the choice of decoder by content, and clear errors for files
// that cannot be read.
#include "platform/image/image.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/system_features.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixture gives each test its own scratch folder, and a fatal failure in SetUp keeps the test
// body from running without one.
class ImageFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder_.empty()) << "no scratch folder"; }

    std::string write(const char* name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = folder_ / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    // Declared before folder_, which is initialised from it: members are built in declaration
    // order.
    ScratchFolder scratch_{"vantorel_image_file"};
    const std::filesystem::path folder_ = scratch_.path();
};

TEST_F(ImageFile, UnreadablePathsFailWithTheirReason) {
    VANTOREL_NEEDS(Fifos);
    const std::string missing = (folder_ / "missing.dds").string();
    const std::string directory = folder_.string();
    const std::string empty = write("empty.png", {});
    // These three bytes lack the fourth one of the DDS mark, a space, so despite its name the file
    // must end in the "not a PNG" error.
    const std::string junk = write("junk.dds", {'D', 'D', 'S'});
    const std::string fifo = (folder_ / "fifo.dds").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); // opening it must not wait for a writer
    struct Case {
        std::string path;
        const char* expected;
    };
    const Case cases[] = {{missing, "No such file"},
                          {directory, "not a regular file"},
                          {empty, "empty"},
                          {junk, "not a PNG"},
                          {fifo, "not a regular file"}};
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(readImageFile(c.path.c_str(), image, &error)) << c.path;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_TRUE(image.levels.empty());
    }
    DecodedImage image;
    // A null path must return false even when the caller passes no error string.
    EXPECT_FALSE(readImageFile(nullptr, image));
}

// The decoder follows the content, not the name.
TEST_F(ImageFile, DdsContentUnderAnotherNameIsReadAsDds) {
    std::vector<uint8_t> dds(128 + 4, 0);
    const uint32_t fields[][2] = {{0, 0x20534444}, {4, 124},     {8, 0x1007},   {12, 1},
                                  {16, 1},         {76, 32},     {80, 0x20000}, {88, 8},
                                  {92, 0xFF},      {108, 0x1000}};
    // Each value is stored lowest byte first: 0x20534444 at offset 0 becomes 44 44 53 20, which
    // reads "DDS ".
    for (auto [at, value] : fields) {
        for (int i = 0; i < 4; ++i) {
            dds[at + i] = uint8_t(value >> (8 * i));
        }
    }
    dds[128] = 77;
    // Leaves the 128 header bytes and the single pixel byte of a 1 x 1 picture.
    dds.resize(129);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(readImageFile(write("texture.png", dds).c_str(), image, &error)) << error;
    // The one grey byte 77 is repeated in red, green and blue, and alpha, which the file does not
    // hold, becomes 255.
    EXPECT_EQ(image.levels[0].data, (std::vector<uint8_t>{77, 77, 77, 255}));
}

} // namespace
