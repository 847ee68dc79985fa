// Recording and replaying a frame allocate nothing: the writer's chunk buffer
// and the reader's file copy are made once, before the first frame.
#include "platform/session/session_journal.h"
#include "platform/session/session_reader.h"
#include "platform/session/session_writer.h"
#include "tests/platform/session/session_test_support.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Counts allocations around the frame loops only: opening, closing and loading stay outside the
// counted stretches, since they may allocate.
TEST(SessionAllocation, WritingAndReadingFramesAllocatesNothing) {
    const std::string path = session_test::tempPath(".vses");
    session::SessionWriter writer;
    const char* error = nullptr;
    ASSERT_TRUE(writer.open(path.c_str(), session_test::header(), &error));
    std::array<std::uint8_t, 256> keys{};
    const std::int32_t motion[3] = {4, -2, 0};
    const std::uint8_t buttons[4] = {};

    allocation_counter::startCountingAllocations();
    for (int frame = 0; frame < 500; ++frame) {
        writer.counter(frame * 16'000'000LL);
        // Toggles one key per frame so that every keyboard read has a change to store: frames 0 to
        // 255 press keys 0 to 255, and frames 256 to 499 release keys 0 to 243.
        keys[frame % 256] ^= 0x80;
        writer.keyboardRead(0, keys.data());
        writer.mouseRead(0, motion, buttons);
        writer.windowMessage(0x0005, 0, frame);
        writer.frameEnd(static_cast<std::uint64_t>(frame));
    }
    EXPECT_EQ(allocation_counter::stopCountingAllocations(), 0);
    writer.close();

    session::SessionReader reader;
    ASSERT_TRUE(reader.load(path.c_str())) << reader.error();
    ASSERT_EQ(reader.frameCount(), 500);
    // One event is reused for the whole loop, so reading needs no storage that grows with the
    // file.
    session::Event event;
    int events = 0;
    allocation_counter::startCountingAllocations();
    while (reader.next(event)) {
        ++events;
    }
    EXPECT_EQ(allocation_counter::stopCountingAllocations(), 0);
    // Each frame holds a counter, a keyboard read, a mouse read, a window message and a frame end:
    // 2500 events, plus the one session end that close adds.
    EXPECT_EQ(events, 500 * 5 + 1);
}

// Records a short session through the journal, then counts allocations while the replay keyboard
// feeds it back. The DirectInput object and the device are created before counting starts.
TEST(SessionAllocation, ReplayingAFrameThroughTheDevicesAllocatesNothing) {
    const std::string path = session_test::tempPath(".vses");
    ASSERT_TRUE(session::beginRecording(path.c_str(), session_test::header()));
    std::array<std::uint8_t, 256> keys{};
    for (int frame = 0; frame < 50; ++frame) {
        session::passCounter(frame * 1000LL);
        session::activeWriter()->keyboardRead(0, keys.data());
        EndSessionFrame(7);
    }
    EndSession();
    ASSERT_TRUE(session::beginReplay(path.c_str(), session_test::header()));
    IDirectInput8A* input = session::createReplayDirectInput();
    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    BYTE snapshot[256];
    allocation_counter::startCountingAllocations();
    // The calls must follow the recorded order of counter, keyboard read and frame end, with the
    // same checksum 7, or the replay would fail instead of reaching Finished after frame 50.
    for (int frame = 0; frame < 50; ++frame) {
        session::passCounter(0);
        keyboard->GetDeviceState(256, snapshot);
        EndSessionFrame(7);
    }
    EXPECT_EQ(allocation_counter::stopCountingAllocations(), 0);
    EXPECT_EQ(CurrentSessionState(), SessionState::Finished);
    keyboard->Release();
    input->Release();
    session::resetSession();
}

} // namespace
