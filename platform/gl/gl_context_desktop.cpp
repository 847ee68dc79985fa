// The desktop context: OpenGL 3.3 core or later, its version and extensions
// read through libepoxy.
#include "platform/gl/gl_target.h"

#include "platform/gl/gl_device_state.h"

#include <algorithm>

namespace {

// Chooses the attributes for a desktop OpenGL 3.3 core context, checks what came back and records
// its abilities in GlFeatures. Creation asks for a robust context first and a plain one second,
// and missingContextCause explains a failure by probing with an unrestricted context. The feature
// reading needs the new context to be current, since epoxy and glGet calls answer for the current
// context. Later calls such as setDirect3DClipDepth and contextWasReset rely on those recorded
// flags instead of asking the driver again.
bool atLeast(const GlFeatures& f, int major, int minor) {
    return f.majorVersion > major || (f.majorVersion == major && f.minorVersion >= minor);
}

} // namespace

// SDL keeps these attributes for the next context it creates, so this must run before
// SDL_GL_CreateContext. With robust false, both the access flag and the reset notification are
// written back, or the second attempt would repeat the first one's request.
void requestContextAttributes(bool robust) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, robust ? SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                        robust ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT
                               : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
}

bool contextVersionUsable() {
    // epoxy packs the version as major * 10 + minor, so 3.3 reads as 33 and 4.1 as 41.
    return epoxy_gl_version() >= 33;
}

std::string missingContextCause(SDL_Window* window, const std::string& sdlError) {
    // Whatever context the driver makes when no version or profile is asked.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    std::string offered;
    SDL_GLContext plain = SDL_GL_CreateContext(window);
    if (plain != nullptr && SDL_GL_MakeCurrent(window, plain) == 0) {
        // glGetString answers only with a context current, hence the SDL_GL_MakeCurrent in the
        // condition.
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        offered = version != nullptr ? version : "of an unknown version";
        if (renderer != nullptr) {
            offered += std::string(" (") + renderer + ")";
        }
    }
    // Copied before the cleanup below, whose SDL calls could replace the stored error text.
    const std::string plainError = plain == nullptr ? SDL_GetError() : "";
    if (plain != nullptr) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(plain);
    }
    // The probe overwrote SDL's attributes; put the robust request back for whichever context is
    // made next.
    requestContextAttributes(true);
    std::string text = "OpenGL 3.3 core is not available: ";
    text += offered.empty() ? "the driver makes no OpenGL context at all"
                            : "the driver offers OpenGL " + offered;
    // Without a context to ask, SDL's words are all there is to say.
    const std::string& said = sdlError.empty() ? plainError : sdlError;
    if (offered.empty() && !said.empty()) {
        text += ": " + said;
    }
    return text;
}

GlFeatures readContextFeatures() {
    GlFeatures f;
    const int version = epoxy_gl_version();
    // A version of 46 splits into major 4 and minor 6.
    f.majorVersion = version / 10;
    f.minorVersion = version % 10;
    f.clipControl = atLeast(f, 4, 5) || epoxy_has_gl_extension("GL_ARB_clip_control");
    f.anisotropy = atLeast(f, 4, 6) ||
                   epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                   epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    if (f.anisotropy) {
        GLfloat maxAnisotropy = 1.0f;
        // The limit may be queried only where the extension or GL 4.6 defines the name; otherwise
        // GL raises an error.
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
    // The context may be the plain one from the second attempt, so the query function being there
    // is not enough: the strategy must also be the one that loses the context.
    f.robustness = resetQuery && strategy == GL_LOSE_CONTEXT_ON_RESET;
    GLint samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    f.maxSamples = std::max(1, samples);
    f.sampleShading = atLeast(f, 4, 0) || epoxy_has_gl_extension("GL_ARB_sample_shading");
    return f;
}

bool setDirect3DClipDepth(const GlFeatures& features) {
    if (!features.clipControl) {
        return false;
    }
    // Direct3D's clip depth runs from 0 to 1, GL's default from -1 to 1. False above tells the
    // caller that the range was left at the default.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    return true;
}

bool contextWasReset(const GlFeatures& features) {
    // The flag is tested first so that glGetGraphicsResetStatus is not called on a context without
    // it.
    return features.robustness && glGetGraphicsResetStatus() != GL_NO_ERROR;
}

// False means the driver cannot be asked. True with an empty list means it was asked but gave no
// count between 1 and 64.
bool readSampleCounts(GLenum internalFormat, std::vector<int>& counts) {
    counts.clear();
    if (epoxy_gl_version() < 42 && !epoxy_has_gl_extension("GL_ARB_internalformat_query")) {
        return false;
    }
    GLint n = 0;
    glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &n);
    if (n > 0 && n <= 64) {
        counts.resize(static_cast<std::size_t>(n));
        glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, n, counts.data());
    }
    return true;
}

// The old context goes before its replacement is made, and its GL objects with it unless another
// context shares them. On failure context is left null and features untouched.
bool renewContext(SDL_Window* window, SDL_GLContext& context, GlFeatures* features) {
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    context = createGlContext(window, features);
    return context != nullptr;
}
