/*
 * Turns device snapshots into motion, a wheel sign and button presses. Each poll swaps two
 * snapshot pointers, reads over the older snapshot and, if that succeeds, derives the deltas. With
 * smoothing on, the sample passes through the weighted history, then a mean of two results. Button
 * presses compare both snapshots, so they hold until the next poll.
 */
#include "input/mouse.h"

#include "input/input_device.h"

#include <algorithm>
#include <utility>

Mouse& Mouse::instance() {
    // Destroyed at program exit, after the entry point returns; the destructor releases.
    static Mouse mouse;
    return mouse;
}

Mouse::Mouse()
    : currentState_(&stateBuffers_[0]), previousState_(&stateBuffers_[1]),
      history_(static_cast<std::size_t>(historySize_)) {}

Mouse::~Mouse() {
    release();
    history_.clear();
}

bool Mouse::create() {
    if (!createInputDevice(GUID_SysMouse, c_dfDIMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND,
                           directInput_, inputDevice_)) {
        return false;
    }
    // Samples from an earlier device must not leak into the smoothing of the new one.
    stateBuffers_[0] = stateBuffers_[1] = DIMOUSESTATE{};
    std::fill(history_.begin(), history_.end(), Vector2{});
    averagingBuffer_[0] = averagingBuffer_[1] = Vector2{};
    averagingIndex_ = 0;
    return true;
}

void Mouse::poll() {
    if (directInput_ == nullptr || inputDevice_ == nullptr) {
        if (!create()) {
            release();
            return;
        }
    }
    std::swap(currentState_, previousState_);
    if (readDeviceState(*inputDevice_, sizeof(DIMOUSESTATE), currentState_)) {
        updateDeltas();
    }
}

void Mouse::updateDeltas() {
    const float rawX = static_cast<float>(currentState_->lX);
    const float rawY = static_cast<float>(currentState_->lY);
    if (smoothingEnabled) {
        weightedHistoryAverage(rawX, rawY);
        // Right after create, a raw 10 at weight 0.2 gives a history mean of about 10 / 1.25 = 8;
        // averaged with the other, still zero entry it becomes 4.
        averagingBuffer_[averagingIndex_] = {deltaX, deltaY};
        averagingIndex_ = 1 - averagingIndex_;
        deltaX = (averagingBuffer_[0].x + averagingBuffer_[1].x) * 0.5f;
        deltaY = (averagingBuffer_[0].y + averagingBuffer_[1].y) * 0.5f;
    } else {
        deltaX = rawX;
        deltaY = rawY;
    }
    const LONG wheel = currentState_->lZ;
    wheelDelta = wheel > 0 ? 1.0f : (wheel < 0 ? -1.0f : 0.0f);
}

void Mouse::weightedHistoryAverage(float x, float y) {
    // Shifts from the oldest end, so no sample is overwritten before it has moved.
    for (int i = historySize_ - 1; i > 0; --i) {
        history_[i] = history_[i - 1];
    }
    history_[0] = {x, y};
    float sumX = 0.0f;
    float sumY = 0.0f;
    float sumW = 0.0f;
    // The newest sample weighs 1, so the weight sum cannot be zero for a factor from 0 to 1.
    float w = 1.0f;
    for (int i = 0; i < historySize_; ++i) {
        sumX += history_[i].x * w;
        sumY += history_[i].y * w;
        sumW += w;
        w *= weightModifier;
    }
    deltaX = sumX / sumW;
    deltaY = sumY / sumW;
}

bool Mouse::wasButtonPressed(int button) const {
    if (button < 0 || button > 3) {
        return false;
    }
    return (currentState_->rgbButtons[button] & 0x80) != 0 &&
           (previousState_->rgbButtons[button] & 0x80) == 0;
}

void Mouse::release() {
    releaseInputObjects(directInput_, inputDevice_);
}
