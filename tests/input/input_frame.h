#pragma once
// One frame of input as the frame update runs it: both polls against the
// scripted devices, the key bindings, then the camera update.
#include "input/controller.h"
#include "input/key_bindings.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/fake/fake_dinput.h"

#include <initializer_list>

struct MouseInput {
    LONG x = 0;
    LONG y = 0;
    LONG wheel = 0;
    bool middleButton = false;
};

inline void scriptKeys(std::initializer_list<BYTE> down) {
    fake_input::script().keyboard.keys.fill(0);
    for (BYTE key : down) {
        fake_input::script().keyboard.keys[key] = 0x80;
    }
}

inline void pollInput(std::initializer_list<BYTE> down, MouseInput mouse = {}) {
    scriptKeys(down);
    DIMOUSESTATE& state = fake_input::script().mouse.mouse;
    state = DIMOUSESTATE{};
    state.lX = mouse.x;
    state.lY = mouse.y;
    state.lZ = mouse.wheel;
    state.rgbButtons[2] = mouse.middleButton ? 0x80 : 0x00;
    Keyboard::instance().poll();
    Mouse::instance().poll();
}

inline void runFrame(std::initializer_list<BYTE> down, float elapsedSeconds = 1.0f / 60.0f,
                     MouseInput mouse = {}) {
    pollInput(down, mouse);
    processKeyBindings();
    updateCamera(elapsedSeconds);
}
