#include "input/keyboard.h"

#include "input/input_device.h"

#include <cstring>
#include <utility>

Keyboard& Keyboard::instance() {
    // Destroyed at program exit, after the entry point returns; the destructor releases.
    static Keyboard keyboard;
    return keyboard;
}

Keyboard::Keyboard() : currentState_(stateBuffers_[0]), previousState_(stateBuffers_[1]) {}

Keyboard::~Keyboard() {
    release();
}

bool Keyboard::create() {
    if (!createInputDevice(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND,
                           directInput_, inputDevice_)) {
        return false;
    }
    // A key already held now reads as a fresh press on the first successful poll.
    std::memset(stateBuffers_, 0, sizeof stateBuffers_);
    return true;
}

void Keyboard::poll() {
    if (directInput_ == nullptr || inputDevice_ == nullptr) {
        if (!create()) {
            release();
            return;
        }
    }
    std::swap(currentState_, previousState_);
    readDeviceState(*inputDevice_, sizeof stateBuffers_[0], currentState_);
}

bool Keyboard::isKeyDown(BYTE scanCode) const {
    return (currentState_[scanCode] & 0x80) != 0;
}

bool Keyboard::wasKeyPressed(BYTE scanCode) const {
    return (currentState_[scanCode] & 0x80) != 0 && (previousState_[scanCode] & 0x80) == 0;
}

void Keyboard::release() {
    releaseInputObjects(directInput_, inputDevice_);
}
