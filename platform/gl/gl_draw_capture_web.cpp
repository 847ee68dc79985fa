// The draw capture on OpenGL ES 3.0 (WebGL 2): there is none. The capture reads
// the objects a draw used back from GL itself (texture images, compressed
// ones included, and their level sizes), which ES 3.0 cannot do, and it feeds
// only the desktop's plain-OpenGL comparison of the benchmark tour. A capture
// asked for here says so instead of saving a partial list.
#include "platform/draw_capture.h"

#include "platform/gl/gl_device.h"

namespace {

bool started = false;

} // namespace

void StartDrawCapture() {
    started = true;
}

bool SaveDrawCapture(const char*, std::string* error) {
    *error = started ? "the draw capture reads textures back, which OpenGL ES 3.0 cannot do"
                     : "no frame was captured";
    return false;
}

// The device's notes go nowhere: nothing is captured.
void captureClear(GLbitfield) {}
void captureArrayDraw(GLenum, GLint, GLsizei) {}
void captureIndexedDraw(GLenum, GLsizei, GLenum, std::size_t) {}
void captureBufferWrite(GLuint, std::size_t, const void*, std::size_t) {}
void capturePresent(int, int) {}
void captureTextureChanged(GLuint) {}
void captureDeletedNames(GlObjectKind, const GLuint*, int) {}
