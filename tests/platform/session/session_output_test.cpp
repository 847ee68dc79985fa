// Where a recording's frames go: into PATH.partial while it runs, to PATH when
// it ends; an existing PATH is kept whole by a run that ends without a frame
// or whose writes fail (a file size limit stands in for a full disk), and
// those frames stay replayable in PATH.partial. A replay file with no whole
// frame is refused; a replay ended by the user says where, as its own state.
#include "platform/session/session_journal.h"
#include "platform/session/session_reader.h"
#include "platform/session/session_writer.h"
#include "tests/platform/session/session_test_support.h"
#include "tests/support/system_features.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using session_test::header;
using session_test::readBytes;
using session_test::tempPath;
using session_test::writeBytes;

const std::vector<std::uint8_t> earlierRecording = {'a', 'n', ' ', 'e', 'a', 'r', 'l',
                                                    'i', 'e', 'r', ' ', 'r', 'u', 'n'};

class SessionOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = tempPath(".vses");
        partial_ = path_ + session::partialSuffix;
        writeBytes(path_, earlierRecording);
    }
    void TearDown() override {
        session::resetSession();
        fs::remove(path_);
        fs::remove(partial_);
    }

    // Frames whose events fill about a hundred bytes each.
    static void recordFrames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            for (int read = 0; read < 10; ++read) {
                session::passCounter(1'000'000'000LL * frame + 7'654'321LL * read);
            }
            EndSessionFrame(static_cast<std::uint64_t>(frame) * 0x9E3779B97F4A7C15ull);
        }
    }

    static int framesIn(const std::string& file) {
        session::SessionReader reader;
        return reader.load(file.c_str()) ? reader.frameCount() : -1;
    }

    std::string path_;
    std::string partial_;
};

TEST_F(SessionOutput, ARecordingStreamsBesideItsTargetAndTakesItsNameAtTheEnd) {
    ASSERT_TRUE(session::beginRecording(path_.c_str(), header()));
    recordFrames(3);
    EXPECT_EQ(readBytes(path_), earlierRecording);
    EXPECT_EQ(framesIn(partial_), 3); // a killed run leaves these
    EXPECT_TRUE(EndSession());
    EXPECT_EQ(framesIn(path_), 3);
    EXPECT_FALSE(fs::exists(partial_));
}

// Start-up failed after the recording was opened: nothing to replay, so the
// earlier file stays and nothing is left beside it.
TEST_F(SessionOutput, ARecordingWithoutAFrameLeavesTheTargetAsItWas) {
    ASSERT_TRUE(session::beginRecording(path_.c_str(), header()));
    EXPECT_TRUE(EndSession());
    EXPECT_EQ(readBytes(path_), earlierRecording);
    EXPECT_FALSE(fs::exists(partial_));
}

TEST_F(SessionOutput, AFailedWriteKeepsTheTargetAndTheFramesBeforeIt) {
    VANTOREL_NEEDS(FileSizeLimits);
    VANTOREL_NEEDS(CapturedStandardError);
    ASSERT_TRUE(session::beginRecording(path_.c_str(), header()));
    recordFrames(5);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved;
    lowered.rlim_cur = fs::file_size(partial_) + 150; // room for one more frame or so
    setrlimit(RLIMIT_FSIZE, &lowered);
    ::testing::internal::CaptureStderr();
    recordFrames(20);
    const bool written = EndSession();
    const std::string said = ::testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_NE(said.find(std::string(std::strerror(EFBIG)) + "; the frames before it are kept in " +
                        partial_),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("vantorel: the recording stopped at frame "), std::string::npos) << said;
    EXPECT_EQ(readBytes(path_), earlierRecording);
    const int kept = framesIn(partial_);
    EXPECT_GE(kept, 5);
    EXPECT_LT(kept, 25);
}

TEST_F(SessionOutput, AReplayFileWithoutAWholeFrameIsRefused) {
    VANTOREL_NEEDS(CapturedStandardError);
    {
        // A recording killed before its first frame was written: the header
        // and part of the first frame's events.
        session::SessionWriter writer;
        const char* error = nullptr;
        ASSERT_TRUE(writer.open(path_.c_str(), header(), &error)) << error;
        writer.counter(12);
        writer.keep();
    }
    std::vector<std::uint8_t> bytes = readBytes(partial_);
    bytes.insert(bytes.end(), {9, 0, 0, 0, 1, 2}); // a chunk cut off by the kill
    writeBytes(path_, bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(session::beginReplay(path_.c_str(), header()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("vantorel: cannot replay " + path_ +
                                                            ": it holds no whole frame"),
              std::string::npos);
    EXPECT_EQ(session::mode(), SessionMode::Live);
}

TEST_F(SessionOutput, AReplayEndedByTheUserSaysWhereAndIsNotAFailure) {
    VANTOREL_NEEDS(CapturedStandardError);
    ASSERT_TRUE(session::beginRecording(path_.c_str(), header()));
    recordFrames(3);
    ASSERT_TRUE(EndSession());
    ASSERT_TRUE(session::beginReplay(path_.c_str(), header()));
    for (int read = 0; read < 10; ++read) {
        session::passCounter(0);
    }
    EXPECT_EQ(EndSessionFrame(0), SessionState::Running);
    ::testing::internal::CaptureStderr();
    session::interruptReplay("ESC");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vantorel: the replay was ended by ESC at frame 2 of 3\n");
    EXPECT_EQ(CurrentSessionState(), SessionState::Interrupted);
    EndSession();
    EXPECT_EQ(CurrentSessionState(), SessionState::Interrupted);
}

} // namespace
