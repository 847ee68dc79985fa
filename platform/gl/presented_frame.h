#pragma once
// Handing a finished frame to the screen. On the desktop that is the buffer
// swap (presented_frame_desktop.cpp). In the browser (presented_frame_web.cpp)
// the page shows what the canvas holds once control returns to it, so the
// program gives the browser its turn until the next animation frame and draws
// the next frame inside that callback: one frame per animation frame, however
// fast the program could draw. The page also keeps the moment of the first
// present (Module.firstFramePresentedAt, performance.now(), for the start-up
// benchmark) and counts the presents (Module.presentedFrames, for its tests).
#include <SDL.h>

// Shows the window's frame; in the browser returns in the next animation frame.
void presentToScreen(SDL_Window* window);

// Returns in the next animation frame in the browser (a loop that has nothing
// to present, such as one waiting for a lost context, still gives the browser
// its turn); at once on the desktop.
void waitForScreenRefresh();
