// SDL's own swap is not called: with ASYNCIFY it sleeps for 0 ms (a timer, not
// an animation frame), and WebGL has nothing to swap. Waiting for the
// animation frame suspends the program under ASYNCIFY; it resumes inside the
// browser's callback, before the page is painted. The page reads
// Module.firstFramePresentedAt (milliseconds since navigation, the clock of
// performance.now()) to time its start-up, and hears of the first frame
// through Module.onFirstFrame (the loading bar stays until then).
#include "platform/gl/presented_frame.h"

#include <emscripten/emscripten.h>

// The JavaScript below is not C++: clang-format leaves it alone.
// clang-format off
// NOLINTBEGIN: JavaScript glue, named as the page reads it.
EM_JS(void, notePresentInPage, (), {
    if (Module.firstFramePresentedAt === undefined) {
        Module.firstFramePresentedAt = performance.now();
        if (typeof Module.onFirstFrame === 'function') {
            Module.onFirstFrame();
        }
    }
    Module.presentedFrames = (Module.presentedFrames || 0) + 1;
});

// An ASYNCIFY import (app/web/WebPage.cmake). The program resumes as a user
// callback, as from emscripten's own sleep: when it has returned from main
// meanwhile, the runtime then exits with its code.
EM_JS(void, waitForAnimationFrame, (), {
    Asyncify.handleSleep(function(wakeUp) {
        requestAnimationFrame(function() { callUserCallback(wakeUp); });
    });
});
// NOLINTEND
// clang-format on

void presentToScreen(SDL_Window*) {
    notePresentInPage();
    waitForAnimationFrame();
}

void waitForScreenRefresh() {
    waitForAnimationFrame();
}
