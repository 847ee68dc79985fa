// One frame's update: input, key bindings, frame-rate count, camera, effect
// parameters.
#include "app/application.h"
#include "app/frame_timer.h"
#include "input/controller.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "render/effects.h"

void updateFrame(float elapsedSeconds) {
    Keyboard::instance().poll();
    Mouse::instance().poll();
    processKeyBindings();
    countFrame(elapsedSeconds);
    updateCamera(elapsedSeconds);
    updateFloorEffectParameters();
    updateModelEffectParameters();
}
