// One frame's update: input, key bindings and what they ask of the window,
// frame-rate count, camera, effect parameters.
#include "app/frame_update.h"

#include "app/frame_rate.h"
#include "app/full_screen.h"
#include "app/main_window.h"
#include "input/controller.h"
#include "input/key_bindings.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "render/effect_parameters.h"

namespace {

// Right after the bindings and in their order, before the camera moves: the
// close is posted first, then the window changes to or from full screen.
void carryOut(const KeyRequests& requests) {
    if (requests.close) {
        PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    }
    if (requests.toggleFullScreen) {
        toggleFullScreen();
    }
}

} // namespace

void updateFrame(float elapsedSeconds) {
    Keyboard::instance().poll();
    Mouse::instance().poll();
    carryOut(processKeyBindings());
    countFrame(elapsedSeconds);
    updateCamera(elapsedSeconds);
    updateFloorEffectParameters();
    updateModelEffectParameters();
}
