// Shading language and drawing calls of desktop OpenGL 3.3 core, which the
// layer's sources are written in: they pass through unchanged.
#include "platform/gl/gl_target.h"

std::string sourceForContext(std::string_view source) {
    return std::string(source);
}

void bindFragmentOutput(GLuint program, const char* name) {
    glBindFragDataLocation(program, 0, name);
}

void setClearDepth(float depth) {
    glClearDepth(depth);
}

void setSampleShading(bool perSample) {
    if (perSample) {
        glEnable(GL_SAMPLE_SHADING);
        glMinSampleShading(1.0f);
    } else {
        glDisable(GL_SAMPLE_SHADING);
    }
}

GLint d3dColorAttributeSize() {
    return GL_BGRA; // GL reads the bytes as B, G, R, A into r, g, b, a
}

GLenum backBufferColorFormat() {
    return GL_RGBA8;
}
