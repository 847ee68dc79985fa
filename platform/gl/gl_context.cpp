// The OpenGL context of the device: creation with the attributes the layer
// needs, what it offers, and the state every new context starts with.
#include "platform/gl/gl_device_state.h"
#include "platform/gl/gl_target.h"
#include "platform/sdl/window_registry.h"
#include "platform/system.h"

namespace {

// Threads the driver starts inherit this thread's affinity; the program binds
// its thread to one processor, so widen it while the context comes up.
struct WidenedAffinity {
    HANDLE thread = GetCurrentThread();
    DWORD_PTR previous = 0;
    WidenedAffinity() {
        DWORD_PTR processMask = 0, systemMask = 0;
        if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) &&
            processMask != 0) {
            previous = SetThreadAffinityMask(thread, processMask);
        }
    }
    ~WidenedAffinity() {
        if (previous != 0) {
            SetThreadAffinityMask(thread, previous);
        }
    }
    WidenedAffinity(const WidenedAffinity&) = delete;
    WidenedAffinity& operator=(const WidenedAffinity&) = delete;
};

} // namespace

SDL_GLContext createGlContext(SDL_Window* window, GlFeatures* features, std::string* whyNot) {
    if (window == nullptr) {
        return nullptr;
    }
    const WidenedAffinity widened;
    const sdl_window::DisplayWaitLimit limit("the display (making the OpenGL context)");
    requestContextAttributes(true);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        requestContextAttributes(false);
        context = SDL_GL_CreateContext(window);
    }
    if (context == nullptr) {
        if (whyNot != nullptr) {
            *whyNot = missingContextCause(window, SDL_GetError());
        }
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0 || !contextVersionUsable()) {
        const std::string sdlError = SDL_GetError();
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        if (whyNot != nullptr) {
            *whyNot = missingContextCause(window, sdlError);
        }
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    *features = readContextFeatures();
    return context;
}

void initializeContextState(GlDevice& device) {
    setDirect3DClipDepth(device.glFeatures);
    glFrontFace(GL_CW); // clockwise on screen is the front
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_SCISSOR_TEST);
    device.vertexArray = genGlName(GlObjectKind::VertexArray);
    invalidateStateShadow(device);
    // What was just set is known; the first draws need not set it again.
    device.shadow.cullFace = GL_BACK;
    device.shadow.cullFaceKnown = true;
    device.shadow.scissorTest = false;
    device.shadow.scissorTestKnown = true;
}

bool contextResetReported(const GlDevice& device) {
    return contextWasReset(device.glFeatures);
}
