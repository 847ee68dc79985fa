// Making and deleting GL object names, counted by kind, so a test can prove
// that a Reset (or a thousand) gives back every name it made.
#include "platform/gl/gl_device.h"

#include <array>

namespace {

// One shared tally for the whole program, indexed by kind. genGlName, createGlShader and
// createGlProgram add to it and deleteGlNames subtracts, so it stays right only while names are
// made and deleted through these functions.
GlObjectCounts liveCounts{};

// Skips name 0, which GL uses for "no object": a failed creation adds nothing, and deleting {5, 0,
// 7} with step -1 lowers the tally by 2, not 3.
void count(GlObjectKind kind, const GLuint* names, int n, long step) {
    for (int i = 0; i < n; ++i) {
        if (names[i] != 0) {
            liveCounts[static_cast<std::size_t>(kind)] += step;
        }
    }
}

} // namespace

// Shader and Program return before the count, since no name was made for them here.
GLuint genGlName(GlObjectKind kind) {
    GLuint name = 0;
    switch (kind) {
    case GlObjectKind::Buffer:
        glGenBuffers(1, &name);
        break;
    case GlObjectKind::Texture:
        glGenTextures(1, &name);
        break;
    case GlObjectKind::Sampler:
        glGenSamplers(1, &name);
        break;
    case GlObjectKind::Renderbuffer:
        glGenRenderbuffers(1, &name);
        break;
    case GlObjectKind::Framebuffer:
        glGenFramebuffers(1, &name);
        break;
    case GlObjectKind::VertexArray:
        glGenVertexArrays(1, &name);
        break;
    case GlObjectKind::Shader:
    case GlObjectKind::Program:
        return 0; // made by createGlShader and createGlProgram
    }
    count(kind, &name, 1, +1);
    return name;
}

GLuint createGlShader(GLenum stage) {
    const GLuint name = glCreateShader(stage);
    count(GlObjectKind::Shader, &name, 1, +1);
    return name;
}

GLuint createGlProgram() {
    const GLuint name = glCreateProgram();
    count(GlObjectKind::Program, &name, 1, +1);
    return name;
}

// Takes each name once: a repeated name would be subtracted twice. Zeros may be in the array, as
// GL ignores them and so does the count.
void deleteGlNames(GlObjectKind kind, const GLuint* names, int n) {
    // Runs before the delete, because GL may hand a deleted name out again for a new object.
    captureDeletedNames(kind, names, n);
    switch (kind) {
    case GlObjectKind::Buffer:
        glDeleteBuffers(n, names);
        break;
    case GlObjectKind::Texture:
        glDeleteTextures(n, names);
        break;
    case GlObjectKind::Sampler:
        glDeleteSamplers(n, names);
        break;
    case GlObjectKind::Renderbuffer:
        glDeleteRenderbuffers(n, names);
        break;
    case GlObjectKind::Framebuffer:
        glDeleteFramebuffers(n, names);
        break;
    case GlObjectKind::VertexArray:
        glDeleteVertexArrays(n, names);
        break;
    // GL has no array form for deleting shaders or programs, hence the loops. A shader still
    // attached to a program is only marked for deletion by GL, but leaves the tally at once.
    case GlObjectKind::Shader:
        for (int i = 0; i < n; ++i) {
            glDeleteShader(names[i]);
        }
        break;
    case GlObjectKind::Program:
        for (int i = 0; i < n; ++i) {
            glDeleteProgram(names[i]);
        }
        break;
    }
    count(kind, names, n, -1);
}

// Zeroes the tally without any GL call. A name made earlier must not go through deleteGlNames
// afterwards, or it would be subtracted from a tally that no longer holds it.
void forgetGlNames() {
    liveCounts.fill(0);
}

// Returns a copy, so a caller can keep one and compare it with a later one.
GlObjectCounts liveGlObjects() {
    return liveCounts;
}

const char* glObjectKindName(GlObjectKind kind) {
    // The order must follow GlObjectKind's values, which index the array directly.
    static constexpr std::array<const char*, glObjectKindCount> names = {
        "buffers",      "textures",      "samplers", "renderbuffers",
        "framebuffers", "vertex arrays", "shaders",  "programs"};
    return names[static_cast<std::size_t>(kind)];
}
