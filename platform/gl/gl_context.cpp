// The OpenGL context of the device: creation with the attributes the layer
// needs, what it offers, and the state every new context starts with.
#include "platform/gl/gl_device_state.h"
#include "platform/system.h"

#include <algorithm>

namespace {

void requestCoreContext(bool robust) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, robust ? SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                        robust ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT
                               : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
}

bool atLeast(const GlFeatures& f, int major, int minor) {
    return f.majorVersion > major || (f.majorVersion == major && f.minorVersion >= minor);
}

GlFeatures readFeatures() {
    GlFeatures f;
    const int version = epoxy_gl_version();
    f.majorVersion = version / 10;
    f.minorVersion = version % 10;
    f.clipControl = atLeast(f, 4, 5) || epoxy_has_gl_extension("GL_ARB_clip_control");
    f.anisotropy = atLeast(f, 4, 6) ||
                   epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                   epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    if (f.anisotropy) {
        GLfloat maxAnisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        f.maxAnisotropy = std::max(1.0f, maxAnisotropy);
    }
    f.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    f.s3tcSrgb = f.s3tc && (epoxy_has_gl_extension("GL_EXT_texture_sRGB") ||
                            epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc_srgb"));
    f.rgtc = atLeast(f, 3, 0) || epoxy_has_gl_extension("GL_ARB_texture_compression_rgtc") ||
             epoxy_has_gl_extension("GL_EXT_texture_compression_rgtc");
    f.bptc = atLeast(f, 4, 2) || epoxy_has_gl_extension("GL_ARB_texture_compression_bptc");
    GLint strategy = GL_NO_RESET_NOTIFICATION;
    const bool resetQuery = atLeast(f, 4, 5) || epoxy_has_gl_extension("GL_KHR_robustness");
    if (resetQuery) {
        glGetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
    }
    f.robustness = resetQuery && strategy == GL_LOSE_CONTEXT_ON_RESET;
    GLint samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    f.maxSamples = std::max(1, samples);
    return f;
}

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

SDL_GLContext createGlContext(SDL_Window* window, GlFeatures* features) {
    if (window == nullptr) {
        return nullptr;
    }
    const WidenedAffinity widened;
    requestCoreContext(true);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        requestCoreContext(false);
        context = SDL_GL_CreateContext(window);
    }
    if (context == nullptr) {
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0 || epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    *features = readFeatures();
    return context;
}

void initializeContextState(GlDevice& device) {
    if (device.glFeatures.clipControl) {
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    }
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
    return device.glFeatures.robustness && glGetGraphicsResetStatus() != GL_NO_ERROR;
}
