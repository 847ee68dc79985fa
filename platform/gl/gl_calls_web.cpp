// Shading language and drawing calls on OpenGL ES 3.0 (WebGL 2), for sources
// written against desktop OpenGL 3.3 core.
#include "platform/gl/gl_target.h"

namespace {

constexpr std::string_view desktopVersionLine = "#version 330 core\n";

// Two lines in place of one: the version and the default precisions (a
// fragment stage has none for float), then "#line 2" makes the next line
// count as the second, as it does after the desktop's single version line.
constexpr std::string_view esHeader = "#version 300 es\n"
                                      "precision highp float; precision highp int; "
                                      "precision highp sampler2D;\n"
                                      "#line 2\n";

} // namespace

std::string sourceForContext(std::string_view source) {
    std::string out;
    if (source.substr(0, desktopVersionLine.size()) != desktopVersionLine) {
        return std::string(source); // not ours to rewrite: the compiler says why
    }
    source.remove_prefix(desktopVersionLine.size());
    out.reserve(esHeader.size() + source.size());
    out += esHeader;
    out += source;
    return out;
}

void bindFragmentOutput(GLuint, const char*) {
    // GLSL ES 3.00 puts a stage's only output at location 0 by itself.
}

void setClearDepth(float depth) {
    glClearDepthf(depth);
}

void setSampleShading(bool) {
    // ES 3.0 shades once per pixel; GlFeatures::sampleShading is false here.
}

GLint d3dColorAttributeSize() {
    return 0; // ES reads vertex bytes only as R, G, B, A
}

// The canvas is opaque (no alpha: the page would show through the picture
// wherever alpha is below 1), so its framebuffer is RGB8.
GLenum backBufferColorFormat() {
    return GL_RGB8;
}
