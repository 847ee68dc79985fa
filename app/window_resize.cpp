#include "app/window_resize.h"

#include "app/full_screen.h"
#include "app/main_window.h"
#include "camera/camera.h"
#include "render/device.h"

void followWindowResize() {
    // A back buffer size of 0 is "the window's size": nothing to follow yet.
    const bool sizeKnown =
        presentParams.BackBufferWidth != 0 && presentParams.BackBufferHeight != 0;
    if (fullScreen || !sizeKnown || clientWidth <= 0 || clientHeight <= 0) {
        return;
    }
    const auto width = static_cast<UINT>(clientWidth);
    const auto height = static_cast<UINT>(clientHeight);
    if (presentParams.BackBufferWidth == width && presentParams.BackBufferHeight == height) {
        return;
    }
    presentParams.BackBufferWidth = width;
    presentParams.BackBufferHeight = height;
    resetDevice(); // a failure is retried by the main loop
    camera.setPerspective(90.0f, clientAspectRatio(), 0.1f, 100.0f);
}
