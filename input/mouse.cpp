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
    : currentState(&stateBuffers[0]), previousState(&stateBuffers[1]),
      history(static_cast<std::size_t>(historySize)) {}

Mouse::~Mouse() {
    release();
    history.clear();
}

bool Mouse::create() {
    if (!createInputDevice(GUID_SysMouse, c_dfDIMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND,
                           directInput, inputDevice)) {
        return false;
    }
    stateBuffers[0] = stateBuffers[1] = DIMOUSESTATE{};
    std::fill(history.begin(), history.end(), Vector2{});
    averagingBuffer[0] = averagingBuffer[1] = Vector2{};
    averagingIndex = 0;
    return true;
}

void Mouse::poll() {
    if (directInput == nullptr || inputDevice == nullptr) {
        if (!create()) {
            release();
            return;
        }
    }
    std::swap(currentState, previousState);
    if (readDeviceState(*inputDevice, sizeof(DIMOUSESTATE), currentState)) {
        updateDeltas();
    }
}

void Mouse::updateDeltas() {
    const float rawX = static_cast<float>(currentState->lX);
    const float rawY = static_cast<float>(currentState->lY);
    if (smoothingEnabled) {
        weightedHistoryAverage(rawX, rawY);
        averagingBuffer[averagingIndex] = {deltaX, deltaY};
        averagingIndex = 1 - averagingIndex;
        deltaX = (averagingBuffer[0].x + averagingBuffer[1].x) * 0.5f;
        deltaY = (averagingBuffer[0].y + averagingBuffer[1].y) * 0.5f;
    } else {
        deltaX = rawX;
        deltaY = rawY;
    }
    const LONG wheel = currentState->lZ;
    wheelDelta = wheel > 0 ? 1.0f : (wheel < 0 ? -1.0f : 0.0f);
}

void Mouse::weightedHistoryAverage(float x, float y) {
    for (int i = historySize - 1; i > 0; --i) {
        history[i] = history[i - 1];
    }
    history[0] = {x, y};
    float sumX = 0.0f;
    float sumY = 0.0f;
    float sumW = 0.0f;
    float w = 1.0f;
    for (int i = 0; i < historySize; ++i) {
        sumX += history[i].x * w;
        sumY += history[i].y * w;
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
    return (currentState->rgbButtons[button] & 0x80) != 0 &&
           (previousState->rgbButtons[button] & 0x80) == 0;
}

void Mouse::release() {
    releaseInputObjects(directInput, inputDevice);
}
