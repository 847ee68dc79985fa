// The sample counts on the desktop: a hidden window and context, only to ask
// what the driver supports before the program's own window has a device.
#include "platform/gl/gl_device_state.h"
#include "platform/gl/gl_target.h"

#include <cstdio>
#include <string>

bool probeSampleCounts(std::vector<int>& color, std::vector<int>& depth) {
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        return false;
    }
    GlFeatures features;
    std::string whyNot;
    SDL_GLContext context = createGlContext(window, &features, &whyNot);
    if (context == nullptr) {
        // The program's box says only that the device failed; the cause goes
        // to standard error (the console on Windows) before it.
        std::fprintf(stderr, "%s\n", whyNot.c_str());
        std::fflush(stderr);
    } else {
        color = supportedSampleCounts(GL_RGBA8, features.maxSamples);
        depth = supportedSampleCounts(GL_DEPTH24_STENCIL8, features.maxSamples);
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    return context != nullptr;
}
