// Mouse against the scripted DirectInput fake: creation, filtering and
// smoothing, the wheel sign, button presses, and what a failed poll keeps.
#include "input/mouse.h"
#include "platform/window.h"
#include "tests/input/fake_platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fake_input::Step;

// Feeds raw mouse states to a Mouse through the scripted fake and checks the deltas, wheel sign
// and button presses that a poll derives from them. With smoothing on, a motion sample enters a
// weighted history, and the result is averaged with the preceding filtered value; with smoothing
// off, the raw counts pass straight through. The scripted state persists between polls, so each
// helper changes its own part and leaves the rest as it was. TearDown releases the fixture's mouse
// and expects no live fake object.
class MouseTest : public ::testing::Test {
  protected:
    void SetUp() override { window_ = resetFakePlatform(); }
    void TearDown() override {
        mouse_.release();
        EXPECT_EQ(fake_input::liveObjects(), 0);
    }

    // Buttons keep their scripted state, so one set earlier stays held during this poll. The wheel
    // goes back to 0 unless it is given.
    void pollWithMotion(LONG x, LONG y, LONG wheel = 0) {
        DIMOUSESTATE& state = fake_input::script().mouse.mouse;
        state.lX = x;
        state.lY = y;
        state.lZ = wheel;
        mouse_.poll();
    }

    // Motion and wheel counts stay as last scripted and are read again by this poll. Indices must
    // be 0 to 3, the size of rgbButtons.
    void pollWithButtons(std::initializer_list<int> down) {
        DIMOUSESTATE& state = fake_input::script().mouse.mouse;
        for (BYTE& b : state.rgbButtons) {
            b = 0;
        }
        for (int button : down) {
            state.rgbButtons[button] = 0x80;
        }
        mouse_.poll();
    }

    HWND window_ = nullptr;
    Mouse mouse_;
};

TEST_F(MouseTest, CreatesTheExclusiveForegroundDeviceAndReadsSixteenBytes) {
    mouse_.poll();
    const std::vector<fake_input::Call>& calls = fake_input::calls();
    // Stops the test on a mismatch, since the checks below index into the same log.
    ASSERT_EQ(fake_input::steps(),
              (std::vector<Step>{Step::Create, Step::CreateDevice, Step::SetDataFormat,
                                 Step::SetCooperativeLevel, Step::Acquire, Step::GetDeviceState}));
    EXPECT_EQ(calls[0].value, DIRECTINPUT_VERSION);
    EXPECT_EQ(calls[1].device, fake_input::Device::Mouse);
    EXPECT_EQ(calls[2].pointer, &c_dfDIMouse);
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(calls[3].window, window_);
    EXPECT_EQ(calls[3].value, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    // The size of DIMOUSESTATE: three 4-byte axes and four button bytes.
    EXPECT_EQ(calls[5].value, 16u);
}

// One poll in a sequence. Both settings are written before every poll, so a sequence can change
// them midway.
struct SmoothingStep {
    LONG x;         // raw horizontal counts of this poll (the vertical ones are -2x)
    bool smoothing; // smoothingEnabled before the poll
    float weight;   // weightModifier before the poll
    float expected; // deltaX after the poll
};

struct SmoothingCase {
    const char* name;
    std::vector<SmoothingStep> steps;
};

// With weight 0.2 the ten weights sum to about 1.25. A motion of 10 filters to 10 / 1.25 = 8, and
// its mean with the earlier 0 is 4. The next, empty sample filters to 2 / 1.25 = 1.6, and the mean
// with 8 is 4.8. In the last row the new weight gives 10 / 10 = 1, but the stored 8 is not
// recomputed, hence 4.5.
TEST_F(MouseTest, FilteringAndSmoothingSequences) {
    // clang-format off
    const SmoothingCase cases[] = {
        {"one motion, weight 0.2", {{10, true, 0.2f, 4.0f}, {0, true, 0.2f, 4.8f}, {0, true, 0.2f, 0.96f}, {0, true, 0.2f, 0.192f}}},
        {"one motion, weight 0: mean of the last two raw samples", {{10, true, 0.0f, 5.0f}, {0, true, 0.0f, 5.0f}, {0, true, 0.0f, 0.0f}, {0, true, 0.0f, 0.0f}}},
        {"one motion, weight 1: all ten count alike", {{10, true, 1.0f, 0.5f}, {0, true, 1.0f, 1.0f}, {0, true, 1.0f, 1.0f}, {0, true, 1.0f, 1.0f}}},
        {"steady motion approaches the raw count", {{10, true, 0.2f, 4.0f}, {10, true, 0.2f, 8.8f}, {10, true, 0.2f, 9.76f}, {10, true, 0.2f, 9.952f}, {10, true, 0.2f, 9.9904f}}},
        {"smoothing off gives raw counts, back on resumes the old history", {{10, true, 0.2f, 4.0f}, {20, false, 0.2f, 20.0f}, {-7, false, 0.2f, -7.0f}, {0, true, 0.2f, 4.8f}}},
        {"a new weight applies to the whole stored history", {{10, true, 0.2f, 4.0f}, {0, true, 1.0f, 4.5f}}},
    };
    // clang-format on
    for (const SmoothingCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake_input::reset();
        Mouse local; // a fresh device: zero history and averages
        int index = 0;
        for (const SmoothingStep& step : c.steps) {
            SCOPED_TRACE(index++);
            local.smoothingEnabled = step.smoothing;
            local.weightModifier = step.weight;
            fake_input::script().mouse.mouse.lX = step.x;
            // The vertical counts differ in sign and size, so mixing up the axes or sharing one
            // history between them would show.
            fake_input::script().mouse.mouse.lY = -2 * step.x;
            local.poll();
            EXPECT_NEAR(local.deltaX, step.expected, 1e-4f);
            EXPECT_NEAR(local.deltaY, -2.0f * step.expected, 2e-4f);
        }
    }
}

TEST_F(MouseTest, WeightedHistoryAverageMatchesTheGeometricWeights) {
    // Sample i weighs w^i: with w = 0.5 the two samples 4 and 8 (newest) give
    // (8 + 4 * 0.5) / (1 + 0.5 + ... + 0.5^9).
    mouse_.weightModifier = 0.5f;
    // Called without a poll, this runs the filter alone: the result lands in the deltas with no
    // averaging against the preceding value.
    mouse_.weightedHistoryAverage(4.0f, -1.0f);
    mouse_.weightedHistoryAverage(8.0f, 3.0f);
    float sumW = 0.0f;
    float w = 1.0f;
    // All ten weights count although only two samples exist. The empty slots add zero to the sum
    // but still enlarge the divisor, so deltaX is about 10 / 1.998 = 5.005.
    for (int i = 0; i < 10; ++i) {
        sumW += w;
        w *= 0.5f;
    }
    EXPECT_FLOAT_EQ(mouse_.deltaX, 10.0f / sumW);
    EXPECT_FLOAT_EQ(mouse_.deltaY, 2.5f / sumW);
}

TEST_F(MouseTest, TheWheelIsReducedToItsSign) {
    const struct {
        LONG counts;
        float sign;
    } cases[] = {{120, 1.0f}, {1, 1.0f}, {2400, 1.0f}, {0, 0.0f}, {-120, -1.0f}, {-99999, -1.0f}};
    // One object serves all the rows, so a wheel value that added up over polls would fail at the
    // second row.
    for (const auto& c : cases) {
        pollWithMotion(0, 0, c.counts);
        EXPECT_EQ(mouse_.wheelDelta, c.sign) << c.counts;
    }
    mouse_.smoothingEnabled = false;
    pollWithMotion(0, 0, -360);
    EXPECT_EQ(mouse_.wheelDelta, -1.0f) << "also without smoothing";
}

TEST_F(MouseTest, AButtonPressCountsOnOnePollOnly) {
    pollWithButtons({});
    pollWithButtons({2});
    EXPECT_TRUE(mouse_.wasButtonPressed(2));
    EXPECT_FALSE(mouse_.wasButtonPressed(0));
    pollWithButtons({2});
    EXPECT_FALSE(mouse_.wasButtonPressed(2)) << "held";
    // Button 2 stays down while the others join it, so a press is judged for each button
    // separately.
    pollWithButtons({0, 1, 2, 3});
    EXPECT_TRUE(mouse_.wasButtonPressed(0));
    EXPECT_TRUE(mouse_.wasButtonPressed(1));
    EXPECT_TRUE(mouse_.wasButtonPressed(3));
    EXPECT_FALSE(mouse_.wasButtonPressed(2));
    // Indices outside 0 to 3 must answer false.
    EXPECT_FALSE(mouse_.wasButtonPressed(4));
    EXPECT_FALSE(mouse_.wasButtonPressed(-1));
}

TEST_F(MouseTest, AFailedReadKeepsTheLastValuesAndTheHistory) {
    pollWithMotion(10, 4, 120); // 4.0, filtered 8.0
    // One lost read and a refused Acquire end the poll before any data arrives.
    fake_input::script().mouse.readResults = {DIERR_INPUTLOST};
    fake_input::script().mouse.acquireResults = {DIERR_OTHERAPPHASPRIO};
    pollWithMotion(50, 50, -120);
    EXPECT_FLOAT_EQ(mouse_.deltaX, 4.0f);
    // The 4 vertical counts filter to 4 / 1.25 = 3.2, and half of that is 1.6.
    EXPECT_FLOAT_EQ(mouse_.deltaY, 1.6f);
    EXPECT_EQ(mouse_.wheelDelta, 1.0f);

    // The failed poll left no trace in the history: this is the second smoothed poll.
    pollWithMotion(0, 0);
    // The same value as the second poll of the 0.2 sequence above. A stored sample of 50 would
    // have pushed it higher.
    EXPECT_NEAR(mouse_.deltaX, 4.8f, 1e-5f);
}

TEST_F(MouseTest, CreationClearsHistoryAndAveragesButKeepsTheSettings) {
    // Differs from the start value 0.2, so creation putting the default back would be noticed.
    mouse_.weightModifier = 0.6f;
    mouse_.smoothingEnabled = true;
    pollWithMotion(10, 10);
    pollWithButtons({2});
    pollWithButtons({2}); // both snapshots: middle button down
    mouse_.release();

    // A failed creation keeps the last values.
    fake_input::script().createResults = {E_FAIL};
    // Button 2 is still down in the script, here and in the next poll, which is what makes the
    // press after creation possible.
    pollWithMotion(30, 30);
    EXPECT_GT(mouse_.deltaX, 0.0f);
    const float kept = mouse_.deltaX;
    pollWithMotion(0, 0); // created now, with no motion
    EXPECT_NE(kept, 0.0f);
    EXPECT_EQ(mouse_.deltaX, 0.0f) << "no history from before creation";
    EXPECT_EQ(mouse_.deltaY, 0.0f);
    EXPECT_FLOAT_EQ(mouse_.weightModifier, 0.6f);
    EXPECT_TRUE(mouse_.smoothingEnabled);
    EXPECT_TRUE(mouse_.wasButtonPressed(2)) << "held through creation: a fresh press";

    pollWithButtons({2});
    EXPECT_FALSE(mouse_.wasButtonPressed(2)) << "held since the first poll after creation";
}

// Reads the shared object before anything has polled or changed it. A test in the same process
// that uses the instance first would break these expectations.
TEST(MouseInstance, IsOneObjectWithTheDocumentedStartValues) {
    Mouse& mouse = Mouse::instance();
    EXPECT_EQ(&mouse, &Mouse::instance());
    EXPECT_FLOAT_EQ(mouse.weightModifier, 0.2f);
    EXPECT_TRUE(mouse.smoothingEnabled);
    EXPECT_EQ(mouse.deltaX, 0.0f);
    EXPECT_EQ(mouse.wheelDelta, 0.0f);
}

} // namespace
