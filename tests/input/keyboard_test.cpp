// Keyboard against the scripted DirectInput fake: creation and its failures,
// the snapshot exchange, re-acquisition and release.
#include "input/input_device.h"
#include "input/keyboard.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/input/fake_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

using fakeInput::Device;
using fakeInput::Step;

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override { window = resetFakePlatform(); }
    void TearDown() override {
        keyboard.release();
        EXPECT_EQ(fakeInput::liveObjects(), 0);
    }

    void pollWithKeys(std::initializer_list<BYTE> down) {
        fakeInput::script().keyboard.keys.fill(0);
        for (BYTE key : down) {
            fakeInput::script().keyboard.keys[key] = 0x80;
        }
        keyboard.poll();
    }

    HWND window = nullptr;
    Keyboard keyboard;
};

TEST_F(KeyboardTest, CreatesTheSharedForegroundDeviceAndReadsTheWholeKeyboard) {
    keyboard.poll();

    const std::vector<Step> expected = {Step::Create,        Step::CreateDevice,
                                        Step::SetDataFormat, Step::SetCooperativeLevel,
                                        Step::Acquire,       Step::GetDeviceState};
    EXPECT_EQ(fakeInput::steps(), expected);
    const std::vector<fakeInput::Call>& calls = fakeInput::calls();
    ASSERT_EQ(calls.size(), expected.size());
    EXPECT_EQ(calls[0].value, DIRECTINPUT_VERSION);
    EXPECT_EQ(calls[0].pointer, GetModuleHandleA(nullptr));
    EXPECT_EQ(calls[1].device, Device::Keyboard);
    EXPECT_EQ(calls[2].pointer, &c_dfDIKeyboard);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(calls[3].window, window);
    EXPECT_EQ(calls[3].value, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    EXPECT_EQ(calls[5].value, 256u);

    fakeInput::clearCalls();
    keyboard.poll();
    EXPECT_EQ(fakeInput::steps(), std::vector<Step>{Step::GetDeviceState}) << "created only once";
}

struct CreationFailure {
    const char* name;
    void (*script)(fakeInput::Script&);
    std::vector<Step> releases; // what the poll gives back after the failure
};

TEST_F(KeyboardTest, CreationFailureReleasesWhatExistsAndIsRetriedSilently) {
    const CreationFailure cases[] = {
        {"DirectInput8Create", [](fakeInput::Script& s) { s.createResults = {E_FAIL}; }, {}},
        {"CreateDevice",
         [](fakeInput::Script& s) { s.keyboard.createDevice = E_FAIL; },
         {Step::ReleaseDirectInput}},
        {"SetDataFormat",
         [](fakeInput::Script& s) { s.keyboard.setDataFormat = E_FAIL; },
         {Step::Unacquire, Step::ReleaseDevice, Step::ReleaseDirectInput}},
        {"SetCooperativeLevel",
         [](fakeInput::Script& s) { s.keyboard.setCooperativeLevel = E_FAIL; },
         {Step::Unacquire, Step::ReleaseDevice, Step::ReleaseDirectInput}},
        {"Acquire",
         [](fakeInput::Script& s) { s.keyboard.acquireResults = {DIERR_OTHERAPPHASPRIO}; },
         {Step::Unacquire, Step::ReleaseDevice, Step::ReleaseDirectInput}},
    };
    for (const CreationFailure& c : cases) {
        SCOPED_TRACE(c.name);
        fakeInput::reset();
        Keyboard local;
        c.script(fakeInput::script());
        fakeInput::script().keyboard.keys[DIK_W] = 0x80;
        local.poll();

        std::vector<Step> steps = fakeInput::steps();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), Step::GetDeviceState), 0);
        const std::vector<Step> tail(steps.end() - static_cast<long>(c.releases.size()),
                                     steps.end());
        EXPECT_EQ(tail, c.releases);
        EXPECT_EQ(fakeInput::liveObjects(), 0);
        EXPECT_FALSE(local.isKeyDown(DIK_W));
        EXPECT_FALSE(local.wasKeyPressed(DIK_W));

        // The next poll creates again; the key held through creation reads as a fresh press.
        fakeInput::script() = fakeInput::Script{};
        fakeInput::script().keyboard.keys[DIK_W] = 0x80;
        fakeInput::clearCalls();
        local.poll();
        EXPECT_EQ(fakeInput::steps().front(), Step::Create);
        EXPECT_TRUE(local.isKeyDown(DIK_W));
        EXPECT_TRUE(local.wasKeyPressed(DIK_W));
    }
}

TEST_F(KeyboardTest, APressCountsOnTheFirstPollThatSeesTheKeyDown) {
    struct PollCase {
        std::initializer_list<BYTE> down;
        bool wDown;
        bool wPressed;
    };
    const PollCase polls[] = {
        {{}, false, false},      {{DIK_W}, true, true},
        {{DIK_W}, true, false},  {{DIK_W, DIK_A}, true, false},
        {{DIK_A}, false, false}, {{DIK_W}, true, true},
    };
    EXPECT_FALSE(keyboard.isKeyDown(DIK_W)) << "before any poll";
    int index = 0;
    for (const PollCase& p : polls) {
        SCOPED_TRACE(index++);
        pollWithKeys(p.down);
        EXPECT_EQ(keyboard.isKeyDown(DIK_W), p.wDown);
        EXPECT_EQ(keyboard.wasKeyPressed(DIK_W), p.wPressed);
    }
    EXPECT_FALSE(keyboard.isKeyDown(DIK_A));
    EXPECT_FALSE(keyboard.wasKeyPressed(DIK_S));
}

TEST_F(KeyboardTest, OnlyBitSevenMeansDown) {
    pollWithKeys({});
    fakeInput::script().keyboard.keys[DIK_Q] = 0x7F;
    fakeInput::script().keyboard.keys[DIK_E] = 0x81;
    keyboard.poll();
    EXPECT_FALSE(keyboard.isKeyDown(DIK_Q));
    EXPECT_TRUE(keyboard.isKeyDown(DIK_E));
    EXPECT_TRUE(keyboard.wasKeyPressed(DIK_E));
}

TEST_F(KeyboardTest, FailedReacquireLeavesTheExchangedSnapshotsAsTheyWere) {
    pollWithKeys({DIK_A}); // snapshot 1
    pollWithKeys({DIK_B}); // snapshot 2
    fakeInput::script().keyboard.readResults = {DIERR_INPUTLOST};
    fakeInput::script().keyboard.acquireResults = {DIERR_OTHERAPPHASPRIO};
    fakeInput::clearCalls();
    pollWithKeys({DIK_C});

    EXPECT_EQ(fakeInput::steps(), (std::vector<Step>{Step::GetDeviceState, Step::Acquire}));
    // Current is the buffer of two polls ago, previous the last poll's.
    EXPECT_TRUE(keyboard.isKeyDown(DIK_A));
    EXPECT_TRUE(keyboard.wasKeyPressed(DIK_A));
    EXPECT_FALSE(keyboard.isKeyDown(DIK_B));
    EXPECT_FALSE(keyboard.isKeyDown(DIK_C));

    // Back in the foreground: the next poll acquires and reads at once.
    fakeInput::script().keyboard.readResults = {DIERR_INPUTLOST};
    fakeInput::clearCalls();
    pollWithKeys({DIK_C});
    EXPECT_EQ(fakeInput::steps(),
              (std::vector<Step>{Step::GetDeviceState, Step::Acquire, Step::GetDeviceState}));
    EXPECT_TRUE(keyboard.isKeyDown(DIK_C));
    EXPECT_TRUE(keyboard.wasKeyPressed(DIK_C));
    EXPECT_FALSE(keyboard.isKeyDown(DIK_A));
}

TEST_F(KeyboardTest, ReadFailuresAreRetriedButAPollAlwaysEnds) {
    struct ReadCase {
        const char* name;
        std::deque<HRESULT> reads;
        std::vector<Step> steps;
        bool read;
    };
    const std::vector<Step> endless(2 * maxReadsPerPoll, Step::GetDeviceState);
    std::vector<Step> lostForever;
    for (int i = 0; i < maxReadsPerPoll; ++i) {
        lostForever.push_back(Step::GetDeviceState);
        lostForever.push_back(Step::Acquire);
    }
    const ReadCase cases[] = {
        {"other failure, read again without Acquire",
         {E_FAIL, E_FAIL},
         {Step::GetDeviceState, Step::GetDeviceState, Step::GetDeviceState},
         true},
        {"not acquired, Acquire then read",
         {DIERR_NOTACQUIRED},
         {Step::GetDeviceState, Step::Acquire, Step::GetDeviceState},
         true},
        {"every read fails", std::deque<HRESULT>(endless.size(), E_FAIL),
         std::vector<Step>(maxReadsPerPoll, Step::GetDeviceState), false},
        {"lost although Acquire succeeds", std::deque<HRESULT>(endless.size(), DIERR_INPUTLOST),
         lostForever, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        pollWithKeys({}); // both buffers: SPACE up
        pollWithKeys({});
        fakeInput::script().keyboard.readResults = c.reads;
        fakeInput::clearCalls();
        pollWithKeys({DIK_SPACE});
        EXPECT_EQ(fakeInput::steps(), c.steps);
        EXPECT_EQ(keyboard.isKeyDown(DIK_SPACE), c.read);
        fakeInput::script().keyboard.readResults.clear();
    }
}

TEST_F(KeyboardTest, ReleaseGivesUpBothObjectsOnceAndIsHarmlessWhenEmpty) {
    keyboard.release();
    EXPECT_TRUE(fakeInput::calls().empty()) << "never created: nothing to release";

    pollWithKeys({DIK_W});
    pollWithKeys({DIK_W});
    fakeInput::clearCalls();
    keyboard.release();
    EXPECT_EQ(fakeInput::steps(),
              (std::vector<Step>{Step::Unacquire, Step::ReleaseDevice, Step::ReleaseDirectInput}));
    EXPECT_EQ(fakeInput::liveObjects(), 0);
    fakeInput::clearCalls();
    keyboard.release();
    EXPECT_TRUE(fakeInput::calls().empty());
    EXPECT_TRUE(keyboard.isKeyDown(DIK_W)) << "the snapshots outlive the device";

    // Created again with W still held: both snapshots were cleared, so it is a fresh press.
    pollWithKeys({DIK_W});
    EXPECT_TRUE(keyboard.wasKeyPressed(DIK_W));
}

TEST(KeyboardInstance, IsOneObjectForTheWholeRun) {
    EXPECT_EQ(&Keyboard::instance(), &Keyboard::instance());
}

} // namespace
