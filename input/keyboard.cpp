#include "input/keyboard.h"

#include "input/input_device.h"

#include <cstring>
#include <utility>

Keyboard& Keyboard::instance() {
    // Destroyed at program exit, after the entry point returns; the destructor releases.
    static Keyboard keyboard;
    return keyboard;
}

Keyboard::Keyboard() : currentState(stateBuffers[0]), previousState(stateBuffers[1]) {}

Keyboard::~Keyboard() {
    release();
}

bool Keyboard::create() {
    if (!createInputDevice(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND,
                           directInput, inputDevice)) {
        return false;
    }
    // A key already held now reads as a fresh press on the first successful poll.
    std::memset(stateBuffers, 0, sizeof stateBuffers);
    return true;
}

void Keyboard::poll() {
    if (directInput == nullptr || inputDevice == nullptr) {
        if (!create()) {
            release();
            return;
        }
    }
    std::swap(currentState, previousState);
    readDeviceState(*inputDevice, sizeof stateBuffers[0], currentState);
}

bool Keyboard::isKeyDown(BYTE scanCode) const {
    return (currentState[scanCode] & 0x80) != 0;
}

bool Keyboard::wasKeyPressed(BYTE scanCode) const {
    return (currentState[scanCode] & 0x80) != 0 && (previousState[scanCode] & 0x80) == 0;
}

void Keyboard::release() {
    releaseInputObjects(directInput, inputDevice);
}
