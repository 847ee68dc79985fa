#pragma once
// The mouse, read once per frame as an immediate relative snapshot (motion and
// wheel counts since the previous read, four buttons) beside the previous
// poll's snapshot. The motion that drives the camera is, while smoothing is on,
// a weighted mean over the last ten raw samples (sample i weighs
// weightModifier^i) averaged with the previous poll's mean; with smoothing off
// it is the raw count. The wheel is reduced to its sign. Creation and
// re-acquisition failures are silent; the values of the last successful poll
// then stay in place.
#include "platform/dinput.h"
#include "platform/math/math_types.h"

#include <vector>

class Mouse {
  public:
    static constexpr float defaultWeightModifier = 0.2f;
    static constexpr bool defaultSmoothingEnabled = true;

    // The one mouse, constructed on first use and destroyed at program exit.
    static Mouse& instance();

    // Interfaces empty, snapshots, history and averages zero. The program uses
    // instance(); tests may build their own.
    Mouse();
    ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // Refreshes the snapshots and deltaX, deltaY, wheelDelta, creating the device
    // first when there is none.
    void poll();
    // True when button 0 to 3 (left, right, middle, fourth) is down in this poll
    // and was up in the previous one.
    bool wasButtonPressed(int button) const;
    // Pushes the raw sample (device counts) into the history and sets deltaX,
    // deltaY to the history's weighted mean.
    void weightedHistoryAverage(float x, float y);
    // Gives up the device and the DirectInput object; harmless when they are empty.
    void release();

    float deltaX = 0.0f;     // horizontal motion of the last poll, device counts
    float deltaY = 0.0f;     // vertical motion of the last poll, device counts (down positive)
    float wheelDelta = 0.0f; // +1, -1 or 0: the sign of the last poll's wheel motion
    float weightModifier = defaultWeightModifier; // the history's weight factor, 0 to 1
    bool smoothingEnabled = defaultSmoothingEnabled;

  private:
    // Creates, configures and acquires the device, bound to the foreground window.
    bool create();
    // After a successful read: this poll's motion from currentState (smoothed or
    // raw), then the sign of its wheel motion.
    void updateDeltas();

    IDirectInput8A* directInput_ = nullptr;
    IDirectInputDevice8A* inputDevice_ = nullptr;
    DIMOUSESTATE* currentState_;
    DIMOUSESTATE* previousState_;
    DIMOUSESTATE stateBuffers_[2] = {};
    int historySize_ = 10;
    int averagingIndex_ = 0;       // the averaging entry the next smoothed poll writes
    std::vector<Vector2> history_; // raw samples, entry 0 the newest; sized once
    Vector2 averagingBuffer_[2] = {};
};
