/*
 * Presents by swapping buffers; any pacing here comes from SDL's swap interval.
 */
#include "platform/gl/presented_frame.h"

void presentToScreen(SDL_Window* window) {
    SDL_GL_SwapWindow(window);
}

void waitForScreenRefresh() {}
