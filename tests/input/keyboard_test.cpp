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

using fake_input::Device;
using fake_input::Step;

// Checks a Keyboard from both sides: the calls it makes on a scripted DirectInput fake, and the
// answers it gives after a poll. The key bytes, the queued results and the call log are shared
// global state, so SetUp resets the fake and a test clears the log before the step it wants to
// inspect. A queued read or acquire result serves one call, and calls succeed again once the queue
// is empty. TearDown releases the fixture's keyboard and expects no live fake object, which makes
// every test on this fixture a leak check as well.
class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override { window_ = resetFakePlatform(); }
    void TearDown() override {
        // The member is destroyed only after TearDown, so without this call its device would still
        // be counted as live below.
        keyboard_.release();
        EXPECT_EQ(fake_input::liveObjects(), 0);
    }

    // Sets the complete key state, so a key not listed is up and an empty list means all keys up.
    // Queued results are left alone and can be scripted before the call.
    void pollWithKeys(std::initializer_list<BYTE> down) {
        fake_input::script().keyboard.keys.fill(0);
        for (BYTE key : down) {
            fake_input::script().keyboard.keys[key] = 0x80;
        }
        keyboard_.poll();
    }

    HWND window_ = nullptr;
    Keyboard keyboard_;
};

TEST_F(KeyboardTest, CreatesTheSharedForegroundDeviceAndReadsTheWholeKeyboard) {
    keyboard_.poll();

    const std::vector<Step> expected = {Step::Create,        Step::CreateDevice,
                                        Step::SetDataFormat, Step::SetCooperativeLevel,
                                        Step::Acquire,       Step::GetDeviceState};
    EXPECT_EQ(fake_input::steps(), expected);
    const std::vector<fake_input::Call>& calls = fake_input::calls();
    // The indexed checks below need all six entries, so a shorter log has to stop the test here.
    ASSERT_EQ(calls.size(), expected.size());
    EXPECT_EQ(calls[0].value, DIRECTINPUT_VERSION);
    EXPECT_EQ(calls[0].pointer, GetModuleHandleA(nullptr));
    EXPECT_EQ(calls[1].device, Device::Keyboard);
    EXPECT_EQ(calls[2].pointer, &c_dfDIKeyboard);
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(calls[3].window, window_);
    EXPECT_EQ(calls[3].value, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    // The size handed to GetDeviceState: one byte for each of the 256 key codes.
    EXPECT_EQ(calls[5].value, 256u);

    fake_input::clearCalls();
    keyboard_.poll();
    EXPECT_EQ(fake_input::steps(), std::vector<Step>{Step::GetDeviceState}) << "created only once";
}

// One row of the failure table. The lambdas capture nothing, which is what lets them convert to
// the plain function pointer.
struct CreationFailure {
    const char* name;
    void (*script)(fake_input::Script&);
    std::vector<Step> releases; // what the poll gives back after the failure
};

// Unacquire is expected in every row where the device exists, even if creation failed before
// reaching Acquire: one release sequence serves all of those stages.
TEST_F(KeyboardTest, CreationFailureReleasesWhatExistsAndIsRetriedSilently) {
    const CreationFailure cases[] = {
        {"DirectInput8Create", [](fake_input::Script& s) { s.createResults = {E_FAIL}; }, {}},
        {"CreateDevice",
         [](fake_input::Script& s) { s.keyboard.createDevice = E_FAIL; },
         {Step::ReleaseDirectInput}},
        {"SetDataFormat",
         [](fake_input::Script& s) { s.keyboard.setDataFormat = E_FAIL; },
         {Step::Unacquire, Step::ReleaseDevice, Step::ReleaseDirectInput}},
        {"SetCooperativeLevel",
         [](fake_input::Script& s) { s.keyboard.setCooperativeLevel = E_FAIL; },
         {Step::Unacquire, Step::ReleaseDevice, Step::ReleaseDirectInput}},
        {"Acquire",
         [](fake_input::Script& s) { s.keyboard.acquireResults = {DIERR_OTHERAPPHASPRIO}; },
         {Step::Unacquire, Step::ReleaseDevice, Step::ReleaseDirectInput}},
    };
    for (const CreationFailure& c : cases) {
        SCOPED_TRACE(c.name);
        fake_input::reset();
        // A new object per case starts with empty snapshots. TearDown does not release it, so the
        // final count relies on its destructor giving back what the second poll creates.
        Keyboard local;
        c.script(fake_input::script());
        // W is down during the failing poll, so the false answers below show that no key data got
        // through.
        fake_input::script().keyboard.keys[DIK_W] = 0x80;
        local.poll();

        std::vector<Step> steps = fake_input::steps();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), Step::GetDeviceState), 0);
        // Only the end of the log is compared: with three expected releases, the last three steps.
        // The log must hold at least that many.
        const std::vector<Step> tail(steps.end() - static_cast<long>(c.releases.size()),
                                     steps.end());
        EXPECT_EQ(tail, c.releases);
        EXPECT_EQ(fake_input::liveObjects(), 0);
        EXPECT_FALSE(local.isKeyDown(DIK_W));
        EXPECT_FALSE(local.wasKeyPressed(DIK_W));

        // The next poll creates again; the key held through creation reads as a fresh press.
        fake_input::script() = fake_input::Script{};
        // The new Script dropped the key bytes together with the failure, so W has to be set
        // again.
        fake_input::script().keyboard.keys[DIK_W] = 0x80;
        fake_input::clearCalls();
        local.poll();
        EXPECT_EQ(fake_input::steps().front(), Step::Create);
        EXPECT_TRUE(local.isKeyDown(DIK_W));
        EXPECT_TRUE(local.wasKeyPressed(DIK_W));
    }
}

TEST_F(KeyboardTest, APressCountsOnTheFirstPollThatSeesTheKeyDown) {
    struct PollCase {
        // The list's backing array lives as long as the polls array it initializes. A PollCase
        // copied out to outlive that array would hold a dangling list.
        std::initializer_list<BYTE> down;
        bool wDown;
        bool wPressed;
    };
    // clang-format off
    const PollCase polls[] = {
        {{}, false, false},
        {{DIK_W}, true, true},
        {{DIK_W}, true, false},
        {{DIK_W, DIK_A}, true, false},
        {{DIK_A}, false, false},
        {{DIK_W}, true, true},
    };
    // clang-format on
    EXPECT_FALSE(keyboard_.isKeyDown(DIK_W)) << "before any poll";
    int index = 0;
    for (const PollCase& p : polls) {
        SCOPED_TRACE(index++);
        pollWithKeys(p.down);
        EXPECT_EQ(keyboard_.isKeyDown(DIK_W), p.wDown);
        EXPECT_EQ(keyboard_.wasKeyPressed(DIK_W), p.wPressed);
    }
    // A was down one poll earlier, but the last row lists only W.
    EXPECT_FALSE(keyboard_.isKeyDown(DIK_A));
    EXPECT_FALSE(keyboard_.wasKeyPressed(DIK_S));
}

TEST_F(KeyboardTest, OnlyBitSevenMeansDown) {
    pollWithKeys({});
    // 0x7F sets every bit except the seventh and 0x81 sets one more besides it, so neither a test
    // for nonzero nor one for equality with 0x80 would pass.
    fake_input::script().keyboard.keys[DIK_Q] = 0x7F;
    fake_input::script().keyboard.keys[DIK_E] = 0x81;
    // Polls directly, because pollWithKeys would overwrite these two bytes.
    keyboard_.poll();
    EXPECT_FALSE(keyboard_.isKeyDown(DIK_Q));
    EXPECT_TRUE(keyboard_.isKeyDown(DIK_E));
    EXPECT_TRUE(keyboard_.wasKeyPressed(DIK_E));
}

TEST_F(KeyboardTest, FailedReacquireLeavesTheExchangedSnapshotsAsTheyWere) {
    pollWithKeys({DIK_A}); // snapshot 1
    pollWithKeys({DIK_B}); // snapshot 2
    // The lost read leads to an Acquire, and its refusal ends the poll without a second read.
    fake_input::script().keyboard.readResults = {DIERR_INPUTLOST};
    fake_input::script().keyboard.acquireResults = {DIERR_OTHERAPPHASPRIO};
    fake_input::clearCalls();
    pollWithKeys({DIK_C});

    EXPECT_EQ(fake_input::steps(), (std::vector<Step>{Step::GetDeviceState, Step::Acquire}));
    // Current is the buffer of two polls ago, previous the last poll's.
    EXPECT_TRUE(keyboard_.isKeyDown(DIK_A));
    // The poll swaps the buffers before it reads. After two polls current is {B} and previous {A};
    // the swap makes them {A} and {B}, and with no new data A counts as down now and up before.
    EXPECT_TRUE(keyboard_.wasKeyPressed(DIK_A));
    EXPECT_FALSE(keyboard_.isKeyDown(DIK_B));
    EXPECT_FALSE(keyboard_.isKeyDown(DIK_C));

    // Back in the foreground: the next poll acquires and reads at once.
    fake_input::script().keyboard.readResults = {DIERR_INPUTLOST};
    fake_input::clearCalls();
    pollWithKeys({DIK_C});
    EXPECT_EQ(fake_input::steps(),
              (std::vector<Step>{Step::GetDeviceState, Step::Acquire, Step::GetDeviceState}));
    EXPECT_TRUE(keyboard_.isKeyDown(DIK_C));
    // This poll swapped again, so {A} is the previous snapshot and C is new against it.
    EXPECT_TRUE(keyboard_.wasKeyPressed(DIK_C));
    EXPECT_FALSE(keyboard_.isKeyDown(DIK_A));
}

TEST_F(KeyboardTest, ReadFailuresAreRetriedButAPollAlwaysEnds) {
    // One scripted run of read results, the calls it must cause, and whether the poll ends up with
    // fresh data. The first row needs three reads, so maxReadsPerPoll must be at least 3.
    struct ReadCase {
        const char* name;
        std::deque<HRESULT> reads;
        std::vector<Step> steps;
        bool read;
    };
    // Twice as many failures as one poll may use, so a poll cannot succeed merely because the
    // queue ran out.
    const std::vector<Step> endless(2 * maxReadsPerPoll, Step::GetDeviceState);
    std::vector<Step> lostForever;
    // Each lost read is followed by an Acquire, the last one included, which gives 2 *
    // maxReadsPerPoll steps.
    for (int i = 0; i < maxReadsPerPoll; ++i) {
        lostForever.push_back(Step::GetDeviceState);
        lostForever.push_back(Step::Acquire);
    }
    // clang-format off
    const ReadCase cases[] = {
        {"other failure, read again without Acquire", {E_FAIL, E_FAIL}, {Step::GetDeviceState, Step::GetDeviceState, Step::GetDeviceState}, true},
        {"not acquired, Acquire then read", {DIERR_NOTACQUIRED}, {Step::GetDeviceState, Step::Acquire, Step::GetDeviceState}, true},
        {"every read fails", std::deque<HRESULT>(endless.size(), E_FAIL), std::vector<Step>(maxReadsPerPoll, Step::GetDeviceState), false},
        {"lost although Acquire succeeds", std::deque<HRESULT>(endless.size(), DIERR_INPUTLOST), lostForever, false},
    };
    // clang-format on
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A poll that fails shows the older buffer, so SPACE left in either one by the previous
        // case would read as down.
        pollWithKeys({}); // both buffers: SPACE up
        pollWithKeys({});
        // Queued only after the two clearing polls, which would otherwise use up the failures.
        fake_input::script().keyboard.readResults = c.reads;
        fake_input::clearCalls();
        pollWithKeys({DIK_SPACE});
        EXPECT_EQ(fake_input::steps(), c.steps);
        EXPECT_EQ(keyboard_.isKeyDown(DIK_SPACE), c.read);
        // The endless rows leave half their failures unused, and these would spoil the next case's
        // clearing polls.
        fake_input::script().keyboard.readResults.clear();
    }
}

TEST_F(KeyboardTest, ReleaseGivesUpBothObjectsOnceAndIsHarmlessWhenEmpty) {
    keyboard_.release();
    EXPECT_TRUE(fake_input::calls().empty()) << "never created: nothing to release";

    // Two polls put W into both snapshots, so the fresh press at the end proves that creation
    // cleared whichever one becomes the previous.
    pollWithKeys({DIK_W});
    pollWithKeys({DIK_W});
    fake_input::clearCalls();
    keyboard_.release();
    EXPECT_EQ(fake_input::steps(),
              (std::vector<Step>{Step::Unacquire, Step::ReleaseDevice, Step::ReleaseDirectInput}));
    EXPECT_EQ(fake_input::liveObjects(), 0);
    fake_input::clearCalls();
    keyboard_.release();
    EXPECT_TRUE(fake_input::calls().empty());
    EXPECT_TRUE(keyboard_.isKeyDown(DIK_W)) << "the snapshots outlive the device";

    // Created again with W still held: both snapshots were cleared, so it is a fresh press.
    pollWithKeys({DIK_W});
    EXPECT_TRUE(keyboard_.wasKeyPressed(DIK_W));
}

TEST(KeyboardInstance, IsOneObjectForTheWholeRun) {
    EXPECT_EQ(&Keyboard::instance(), &Keyboard::instance());
}

} // namespace
