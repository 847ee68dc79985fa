// Recording and replaying through the hooks the platform calls: the counter,
// the input devices and the messages come back in order, a replay stops at
// the first frame whose checksum differs or whose program asks for something
// else than was recorded, and a replay ends after its last frame.
#include "platform/session/session_journal.h"
#include "tests/platform/session/session_test_support.h"
#include "tests/support/system_features.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using session_test::header;
using session_test::readBytes;
using session_test::tempPath;
using session_test::writeBytes;

// A scripted real device for the recording side: each read gives the next
// snapshot of its script.
class ScriptedDevice final : public IDirectInputDevice8A {
  public:
    explicit ScriptedDevice(bool keyboard) : keyboard_(keyboard) {}
    // Only counts: the scripted devices live on the stack of record(), so a count of zero frees
    // nothing and the total can still be read once the wrappers are released.
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT SetDataFormat(const DIDATAFORMAT*) override { return DI_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
    HRESULT Acquire() override { return acquireResult; }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT GetDeviceState(DWORD size, void* data) override {
        // Counted before use, so the first read is number 1.
        ++reads;
        // The size has to fit the kind of device; a request of any other size leaves the buffer
        // untouched, yet still counts as a read and returns DI_OK.
        if (keyboard_ && size == 256) {
            std::memset(data, 0, size);
            // W is down on odd reads and up on even ones, so over three frames it goes down, up,
            // down and each read differs from the one before by one key.
            static_cast<BYTE*>(data)[DIK_W] = (reads % 2) ? 0x80 : 0;
        } else if (!keyboard_ && size == sizeof(DIMOUSESTATE)) {
            DIMOUSESTATE state;
            // Reads 1, 2 and 3 give (3, -1, 0), (6, -2, 120) and (9, -3, 0), so a read replayed in
            // the wrong frame cannot pass for the right one.
            state.lX = reads * 3;
            state.lY = -reads;
            state.lZ = reads == 2 ? 120 : 0;
            state.rgbButtons[1] = 0x80;
            std::memcpy(data, &state, sizeof state);
        }
        return DI_OK;
    }
    ULONG references = 1;
    HRESULT acquireResult = DI_OK;
    int reads = 0;

  private:
    bool keyboard_;
};

// What one frame of the program takes in, run against whatever is active.
struct FrameInput {
    long long counter = 0;
    BYTE keys[256] = {};
    DIMOUSESTATE mouse{};
    HRESULT acquire = 0;
};

// Recording and replay both go through here because the order of the calls is part of what is
// recorded: counter, keyboard acquire, keyboard read, mouse read. A replay that asks in another
// order fails, so a call added or moved here changes both sides together.
FrameInput runFrame(IDirectInputDevice8A& keyboard, IDirectInputDevice8A& mouse,
                    long long liveCounter) {
    FrameInput in;
    in.counter = session::passCounter(liveCounter);
    in.acquire = keyboard.Acquire();
    keyboard.GetDeviceState(256, in.keys);
    mouse.GetDeviceState(sizeof in.mouse, &in.mouse);
    return in;
}

class SessionReplay : public ::testing::Test {
  protected:
    // The session is global state shared by the whole test program; without the reset, a recording
    // or replay left active by one test would still be there in the next.
    void TearDown() override { session::resetSession(); }

    // Records three frames from scripted devices; their inputs and checksums.
    void record() {
        ASSERT_TRUE(session::beginRecording(path_.c_str(), header()));
        ScriptedDevice realKeyboard(true), realMouse(false);
        // One extra reference for each wrapper to give back: the count goes from 1 to 2 here and
        // must be 1 again after the wrapper's own Release, which is checked below.
        realKeyboard.AddRef();
        realMouse.AddRef();
        IDirectInputDevice8A* keyboard = session::recordingDevice(&realKeyboard, true);
        IDirectInputDevice8A* mouse = session::recordingDevice(&realMouse, false);
        std::int64_t frequency = 1000;
        ASSERT_TRUE(session::passFrequency(true, frequency));
        // The last argument tells where the message came from. True is replayed as
        // FromWindowSystem, while false, as for WM_CLOSE below, is replayed as Posted.
        session::recordTakenMessage(MSG{nullptr, WM_ACTIVATE, WA_ACTIVE, 0}, true);
        // Each frame is recorded as counter, acquire, keyboard read, mouse read and frame end; the
        // second also has the posted message just before its frame end. The counters passed in are
        // 100000, 100017 and 100034.
        for (int frame = 0; frame < 3; ++frame) {
            recorded_.push_back(runFrame(*keyboard, *mouse, 100000 + frame * 17));
            if (frame == 1) {
                session::recordTakenMessage(MSG{nullptr, WM_CLOSE, 0, 0}, false);
            }
            EXPECT_EQ(EndSessionFrame(checksums_[frame]), SessionState::Running);
        }
        keyboard->Release();
        mouse->Release();
        EXPECT_EQ(realKeyboard.references, 1u); // the wrappers let go of the real devices
        // The recording gets its final name only here; until then its frames are under the partial
        // name and a replay of path_ would not find them.
        EndSession();
    }

    struct ReplayDevices {
        IDirectInput8A* input = nullptr;
        IDirectInputDevice8A* keyboard = nullptr;
        IDirectInputDevice8A* mouse = nullptr;
        // Uses all three pointers unchecked, so makeReplayDevices must have filled them. A test's
        // local goes out of scope before TearDown, so the devices are released before the session
        // is reset.
        ~ReplayDevices() {
            keyboard->Release();
            mouse->Release();
            input->Release();
        }
    };

    // Fills a reference instead of returning the devices, because ASSERT_EQ can only be used in a
    // function that returns void.
    void makeReplayDevices(ReplayDevices& d) {
        d.input = session::createReplayDirectInput();
        ASSERT_EQ(d.input->CreateDevice(GUID_SysKeyboard, &d.keyboard, nullptr), DI_OK);
        ASSERT_EQ(d.input->CreateDevice(GUID_SysMouse, &d.mouse, nullptr), DI_OK);
    }

    // Replays the first messages the way the platform's queue takes them.
    void takeStartMessages() {
        // Zero and false are deliberately not what was recorded, so the 1000 and the true result
        // can only come from the file.
        std::int64_t frequency = 0;
        EXPECT_TRUE(session::passFrequency(false, frequency));
        EXPECT_EQ(frequency, 1000);
        MSG message{};
        EXPECT_EQ(session::takeReplayedMessage(message),
                  session::ReplayedMessage::FromWindowSystem);
        EXPECT_EQ(message.message, WM_ACTIVATE);
        EXPECT_EQ(message.wParam, WA_ACTIVE);
        // The next recorded event is the first frame's counter, not a message. It must stay in
        // place for runFrame to take.
        EXPECT_EQ(session::takeReplayedMessage(message), session::ReplayedMessage::None);
    }

    std::string path_ = tempPath(".vses");
    // Arbitrary values, one per frame and in step with recorded_; the session only compares them.
    std::uint64_t checksums_[3] = {11, 22, 33};
    std::vector<FrameInput> recorded_;
};

TEST_F(SessionReplay, TheReplayHandsTheProgramWhatTheRecordingSaw) {
    record();
    ASSERT_TRUE(session::beginReplay(path_.c_str(), header()));
    ReplayDevices d;
    makeReplayDevices(d);
    takeStartMessages();
    for (int frame = 0; frame < 3; ++frame) {
        // 999 is none of the recorded counters, so a live value that slipped through would fail
        // the comparison.
        const FrameInput in = runFrame(*d.keyboard, *d.mouse, 999);
        EXPECT_EQ(in.counter, recorded_[frame].counter);
        EXPECT_EQ(std::memcmp(in.keys, recorded_[frame].keys, 256), 0) << "frame " << frame;
        EXPECT_EQ(std::memcmp(&in.mouse, &recorded_[frame].mouse, sizeof in.mouse), 0);
        // The second frame's posted message comes before its frame end, so it has to be taken
        // before EndSessionFrame.
        if (frame == 1) {
            MSG message{};
            EXPECT_EQ(session::takeReplayedMessage(message), session::ReplayedMessage::Posted);
        }
        const SessionState expected = frame == 2 ? SessionState::Finished : SessionState::Running;
        EXPECT_EQ(EndSessionFrame(checksums_[frame]), expected) << "frame " << frame;
    }
}

TEST_F(SessionReplay, AFrameWhoseChecksumDiffersStopsTheReplayThere) {
    VANTOREL_NEEDS(CapturedStandardError);
    record();
    ASSERT_TRUE(session::beginReplay(path_.c_str(), header()));
    ReplayDevices d;
    makeReplayDevices(d);
    takeStartMessages();
    runFrame(*d.keyboard, *d.mouse, 0);
    EXPECT_EQ(EndSessionFrame(checksums_[0]), SessionState::Running);
    runFrame(*d.keyboard, *d.mouse, 0);
    MSG message{};
    // Taken first so that the frame end is the next event and the checksum is the only thing left
    // to differ.
    EXPECT_EQ(session::takeReplayedMessage(message), session::ReplayedMessage::Posted);
    ::testing::internal::CaptureStderr();
    // Gives 23 where 22 was recorded. Messages count frames from 1, so index 1 is reported as
    // frame 2, and 22 is printed as hexadecimal 16.
    EXPECT_EQ(EndSessionFrame(checksums_[1] + 1), SessionState::Failed);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("stops at frame 2"), std::string::npos) << said;
    EXPECT_NE(said.find("0000000000000016"), std::string::npos) << said; // recorded 22
    EXPECT_EQ(CurrentSessionState(), SessionState::Failed);
}

TEST_F(SessionReplay, AProgramThatAsksForSomethingElseStopsTheReplay) {
    VANTOREL_NEEDS(CapturedStandardError);
    record();
    ASSERT_TRUE(session::beginReplay(path_.c_str(), header()));
    ReplayDevices d;
    makeReplayDevices(d);
    takeStartMessages();
    // Uses up the first event of frame 1, which leaves the keyboard acquire as the next one.
    session::passCounter(0);
    ::testing::internal::CaptureStderr();
    BYTE keys[256];
    DIMOUSESTATE mouse;
    d.mouse->GetDeviceState(sizeof mouse, &mouse); // the recording has the keyboard's Acquire next
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CurrentSessionState(), SessionState::Failed);
    EXPECT_NE(said.find("frame 1: a mouse read where the recording has a keyboard acquire"),
              std::string::npos)
        << said;
    EXPECT_EQ(d.keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST); // nothing more comes
}

TEST_F(SessionReplay, AKilledRecordingReplaysToItsLastWholeFrame) {
    VANTOREL_NEEDS(CapturedStandardError);
    record();
    std::vector<std::uint8_t> bytes = readBytes(path_);
    // Beyond the 9 bytes of the end chunk this removes 5 more: the 4 of the third frame's CRC and
    // the last byte of its checksum. That chunk is then incomplete and the whole frame is dropped.
    bytes.resize(bytes.size() - 14); // the end chunk (9) and part of frame 3's
    writeBytes(path_, bytes);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(session::beginReplay(path_.c_str(), header()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cut off"), std::string::npos);
    ReplayDevices d;
    makeReplayDevices(d);
    takeStartMessages();
    runFrame(*d.keyboard, *d.mouse, 0);
    EXPECT_EQ(EndSessionFrame(checksums_[0]), SessionState::Running);
    runFrame(*d.keyboard, *d.mouse, 0);
    MSG message{};
    // The result is not checked here, but the call is still needed to get past the posted message
    // to the frame end.
    session::takeReplayedMessage(message);
    // Finished after two frames, since the third was dropped on opening.
    EXPECT_EQ(EndSessionFrame(checksums_[1]), SessionState::Finished);
}

TEST_F(SessionReplay, AFileForOtherContentOrAnotherWindowSizeIsRefused) {
    VANTOREL_NEEDS(CapturedStandardError);
    record();
    session::FileHeader other = header();
    // Flips the lowest bit, so the smallest possible difference in the fingerprint is enough for a
    // refusal.
    other.contentFingerprint ^= 1;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(session::beginReplay(path_.c_str(), other));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("other content files"),
              std::string::npos);
    // Starts again from the matching header, so that the screen width is the only reason left to
    // refuse.
    other = header();
    other.screenWidth = 1920;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(session::beginReplay(path_.c_str(), other));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "recorded in a 640x360 window on a 1280x720 screen; here the window is 640x360 "
                  "on a 1920x720 screen"),
              std::string::npos);
    // A refused replay leaves the session as if none had been started.
    EXPECT_EQ(session::mode(), SessionMode::Live);
}

// A script (the benchmark tour) is synthesized input: it fits any content
// files and its frames have no checksums to compare; the sizes still count.
TEST_F(SessionReplay, AScriptFitsAnyContentAndHasNoChecksumsToCompare) {
    VANTOREL_NEEDS(CapturedStandardError);
    session::FileHeader script = header();
    // Without this flag the zero fingerprint below would be refused, as it differs from the one in
    // header().
    script.flags = session::scriptFlag;
    script.contentFingerprint = 0;
    {
        session::SessionWriter writer;
        const char* error = nullptr;
        ASSERT_TRUE(writer.open(path_.c_str(), script, &error));
        writer.counter(5);
        writer.frameEnd(0);
        writer.counter(9);
        writer.frameEnd(0);
        ASSERT_TRUE(writer.close());
    }
    ASSERT_TRUE(session::beginReplay(path_.c_str(), header()));
    EXPECT_EQ(session::passCounter(0), 5);
    // The script stores 0 as its checksum; in a normal recording 0x1234 would end the replay as
    // Failed.
    EXPECT_EQ(EndSessionFrame(0x1234), SessionState::Running);
    EXPECT_EQ(session::passCounter(0), 9);
    EXPECT_EQ(EndSessionFrame(0x5678), SessionState::Finished);

    session::FileHeader otherScreen = header();
    otherScreen.screenWidth = 1920;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(session::beginReplay(path_.c_str(), otherScreen));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("1280x720 screen"), std::string::npos);
}

TEST_F(SessionReplay, ARecordingToAnUnwritablePlaceSaysWhy) {
    VANTOREL_NEEDS(CapturedStandardError);
    ::testing::internal::CaptureStderr();
    // A recording is first written to the partial name, so that is the path that fails to open,
    // and the message gives both the requested path and the partial one.
    EXPECT_FALSE(session::beginRecording("/nonexistent/folder/x.vses", header()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "cannot record to /nonexistent/folder/x.vses: "
                  "/nonexistent/folder/x.vses.partial: No such file or directory"),
              std::string::npos);
}

} // namespace
