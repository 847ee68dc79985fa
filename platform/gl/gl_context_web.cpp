// The browser's context: OpenGL ES 3.0 on WebGL 2. Extensions are WebGL's
// (emscripten enables each one the browser offers); a lost WebGL context is
// what a reset is here. The page keeps its one context through a loss: it asks
// the browser to restore it (index.html), and a restored context is the same
// one, empty. Deleting it would take SDL's input handlers on the canvas with
// it (emscripten removes every handler on a deleted context's canvas).
#include "platform/gl/gl_target.h"

#include "platform/gl/presented_frame.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cstring>

namespace {

// WebGL names its extensions without the "GL_" prefix; emscripten lists both.
bool hasExtension(const char* webglName) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name =
            reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr &&
            (std::strcmp(name, webglName) == 0 ||
             (std::strncmp(name, "GL_", 3) == 0 && std::strcmp(name + 3, webglName) == 0))) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string missingContextCause(SDL_Window*, const std::string& sdlError) {
    return "WebGL 2 is not available" + (sdlError.empty() ? std::string() : ": " + sdlError);
}

// The JavaScript below is not C++: clang-format leaves it alone.
// clang-format off
// NOLINTBEGIN: JavaScript glue over emscripten's GL library.
// A restored context has no extension enabled; emscripten enables them once
// per context unless told to again.
EM_JS(void, enableExtensionsAgain, (), {
    const context = GL.currentContext;
    if (context) {
        context.initExtensionsDone = false;
        GL.initExtensions(context);
    }
});
// NOLINTEND
// clang-format on

void requestContextAttributes(bool) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    // An opaque canvas (backBufferColorFormat); depth and stencil live in the
    // back buffer, the canvas needs none.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool contextVersionUsable() {
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    return major >= 3;
}

GlFeatures readContextFeatures() {
    GlFeatures f;
    glGetIntegerv(GL_MAJOR_VERSION, &f.majorVersion);
    glGetIntegerv(GL_MINOR_VERSION, &f.minorVersion);
    f.clipControl = false; // WebGL 2 has no glClipControl: the vertex stages remap depth
    f.anisotropy = hasExtension("EXT_texture_filter_anisotropic");
    if (f.anisotropy) {
        GLfloat maxAnisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        f.maxAnisotropy = std::max(1.0f, maxAnisotropy);
    }
    f.s3tc = hasExtension("WEBGL_compressed_texture_s3tc");
    f.s3tcSrgb = f.s3tc && hasExtension("WEBGL_compressed_texture_s3tc_srgb");
    f.rgtc = hasExtension("EXT_texture_compression_rgtc");
    f.bptc = hasExtension("EXT_texture_compression_bptc");
    f.robustness = true; // a WebGL context can always report its loss
    GLint samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    f.maxSamples = std::max(1, samples);
    return f;
}

bool setDirect3DClipDepth(const GlFeatures&) {
    return false;
}

bool contextWasReset(const GlFeatures&) {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    return context != 0 && emscripten_is_webgl_context_lost(context);
}

// WebGL answers GL_SAMPLES alone, with every count at once (GL_NUM_SAMPLE_COUNTS
// is an invalid name there): the list is read into a zeroed buffer as long as
// any, and ends at its first zero.
bool readSampleCounts(GLenum internalFormat, std::vector<int>& counts) {
    constexpr GLsizei longestList = 16;
    counts.assign(longestList, 0);
    glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, longestList, counts.data());
    counts.erase(std::find(counts.begin(), counts.end(), 0), counts.end());
    return true;
}

// While the context is still lost the loop waits for the next animation frame
// here, so that it gives the browser its turn (there is no present to do it).
bool renewContext(SDL_Window* window, SDL_GLContext& context, GlFeatures* features) {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE current = emscripten_webgl_get_current_context();
    if (current == 0 || emscripten_is_webgl_context_lost(current)) {
        waitForScreenRefresh();
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        return false;
    }
    enableExtensionsAgain();
    if (!contextVersionUsable()) {
        return false;
    }
    *features = readContextFeatures();
    return true;
}
