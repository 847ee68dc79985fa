// The back buffer: an offscreen framebuffer (colour RGBA8, RGB8 in the browser; depth 24 / stencil
// 8, multisampled as asked) that Present resolves into the window.
#include "platform/gl/gl_device_state.h"
#include "platform/gl/gl_target.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Builds the offscreen buffer that drawing goes to and brings its pixels to the window or to
// memory. createBackBuffer makes colour and depth storage and, when multisampled, a second
// single-sampled framebuffer, because multisampled pixels have to be resolved before they can be
// read or scaled. resolveIntoWindow tries the short way, straight to the window, and
// resolveBackBuffer goes through the second framebuffer. Once a device owns the buffer, binds go
// through device.shadow, so code that binds or deletes a framebuffer directly has to mark the
// shadow unknown, as destroyBackBuffer does.
GLuint makeRenderbuffer(GLenum format, int width, int height, int samples) {
    const GLuint name = genGlName(GlObjectKind::Renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 1) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// Leaves framebuffer 0 bound, whatever was bound before, so a caller that wants to go on with the
// framebuffer has to bind it again.
bool complete(GLuint framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

void deleteNames(GlBackBuffer& b) {
    const GLuint framebuffers[] = {b.framebuffer, b.resolveFramebuffer};
    const GLuint renderbuffers[] = {b.color, b.depth, b.resolveColor};
    deleteGlNames(GlObjectKind::Framebuffer, framebuffers, 2);
    deleteGlNames(GlObjectKind::Renderbuffer, renderbuffers, 3);
    // Resetting the whole record leaves no deleted name behind for a later bind or a second
    // delete.
    b = GlBackBuffer{};
}

} // namespace

// Zero means the format is not supported. The storage itself is made with backBufferColorFormat(),
// not with this result.
GLenum colorFormatOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_UNKNOWN:
        return GL_RGBA8;
    default:
        return 0;
    }
}

GLenum depthFormatOf(D3DFORMAT format) {
    return format == D3DFMT_D24S8 ? GL_DEPTH24_STENCIL8 : 0;
}

void keepLargeBuffersOutOfTheHeap() {
#if defined(__GLIBC__)
    // glibc serves a large block from its own mapping, but once such a block
    // is freed it raises that threshold to the block's size, so the next back
    // buffers (and the driver's storage for them) come from the heap, whose
    // freed middle it never gives back: each full-screen round trip left tens
    // of megabytes resident. A fixed threshold keeps every block of a
    // megabyte or more in a mapping of its own, returned when freed.
    static const bool once = mallopt(M_MMAP_THRESHOLD, 1 << 20) != 0;
    (void)once;
#endif
}

// Names already held in b are overwritten, not deleted, so an existing buffer has to be destroyed
// first. On failure b comes back empty and false is returned.
bool createBackBuffer(GlBackBuffer& b, int width, int height, int samples) {
    b = GlBackBuffer{};
    b.width = width;
    b.height = height;
    // Zero or negative counts become 1, so that samples > 1 is the one test for a multisampled
    // buffer.
    b.samples = samples > 1 ? samples : 1;
    b.color = makeRenderbuffer(backBufferColorFormat(), width, height, b.samples);
    b.depth = makeRenderbuffer(GL_DEPTH24_STENCIL8, width, height, b.samples);
    b.framebuffer = genGlName(GlObjectKind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, b.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              b.depth);
    bool ok = complete(b.framebuffer);
    if (ok && b.samples > 1) {
        // The resolve side gets colour but no depth, since the resolving blit copies the colour
        // bit alone.
        b.resolveColor = makeRenderbuffer(backBufferColorFormat(), width, height, 1);
        b.resolveFramebuffer = genGlName(GlObjectKind::Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, b.resolveFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  b.resolveColor);
        ok = complete(b.resolveFramebuffer);
    }
    if (!ok) {
        deleteNames(b);
    }
    return ok;
}

void destroyBackBuffer(GlDevice& device) {
    deleteNames(device.backBuffer);
    // Deleting a bound framebuffer makes GL fall back to 0, and GL may give the freed name to the
    // next framebuffer. A shadow still holding the old name would then skip a bind that is needed.
    device.shadow.drawFramebuffer = unknownName;
    device.shadow.readFramebuffer = unknownName;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void bindDrawFramebuffer(GlDevice& device, GLuint framebuffer) {
    if (device.shadow.drawFramebuffer == framebuffer) {
        return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    device.shadow.drawFramebuffer = framebuffer;
    ++device.frameCounts.framebufferBinds;
}

namespace {

void bindReadFramebuffer(GlDevice& device, GLuint framebuffer) {
    if (device.shadow.readFramebuffer == framebuffer) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    device.shadow.readFramebuffer = framebuffer;
    ++device.frameCounts.framebufferBinds;
}

} // namespace

// Returns the framebuffer that holds single-sampled pixels and leaves it bound for reading, which
// Present and readBackBuffer rely on. A multisampled buffer also leaves the resolve framebuffer
// bound for drawing, so the next draw has to bind its target again.
GLuint resolveBackBuffer(GlDevice& device) {
    const GlBackBuffer& b = device.backBuffer;
    if (b.samples <= 1) {
        bindReadFramebuffer(device, b.framebuffer);
        return b.framebuffer;
    }
    bindReadFramebuffer(device, b.framebuffer);
    bindDrawFramebuffer(device, b.resolveFramebuffer);
    glBlitFramebuffer(0, 0, b.width, b.height, 0, 0, b.width, b.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    bindReadFramebuffer(device, b.resolveFramebuffer);
    return b.resolveFramebuffer;
}

// False means that the window has not been filled and the caller must take the route through
// resolveBackBuffer. The blit keeps the size, so Present calls this only when the window matches
// the back buffer.
bool resolveIntoWindow(GlDevice& device) {
    const GlBackBuffer& b = device.backBuffer;
    if (b.samples <= 1 || device.directResolve == GlDirectResolve::Refused) {
        return false;
    }
    const bool firstTry = device.directResolve == GlDirectResolve::Untried;
    // Errors left by earlier calls are drained first, otherwise one of them would be taken for a
    // refusal of the blit below.
    while (firstTry && glGetError() != GL_NO_ERROR) {
    }
    bindReadFramebuffer(device, b.framebuffer);
    bindDrawFramebuffer(device, 0);
    glBlitFramebuffer(0, 0, b.width, b.height, 0, 0, b.width, b.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // The answer of the first blit is kept for the device, so later frames need no glGetError,
    // which can make the program wait for the driver.
    if (firstTry) {
        device.directResolve =
            glGetError() == GL_NO_ERROR ? GlDirectResolve::Works : GlDirectResolve::Refused;
    }
    return device.directResolve == GlDirectResolve::Works;
}

void backBufferSize(const GlDevice& device, int* width, int* height, int* samples) {
    if (width) {
        *width = device.backBuffer.width;
    }
    if (height) {
        *height = device.backBuffer.height;
    }
    if (samples) {
        *samples = device.backBuffer.samples;
    }
}

// The pixels come out as RGBA, top row first. On failure none of the outputs is touched.
bool readBackBuffer(GlDevice& device, std::vector<std::uint8_t>* rgba, int* width, int* height) {
    if (rgba == nullptr || !makeCurrent(device) || device.backBuffer.framebuffer == 0) {
        return false;
    }
    const int w = device.backBuffer.width, h = device.backBuffer.height;
    resolveBackBuffer(device);
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba->resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // GL's first row is the bottom one, so rows are copied in reverse: with h = 3, output row
        // 0 comes from row 2 and output row 2 from row 0.
        std::copy_n(bottomUp.data() + (h - 1 - y) * row, row, rgba->data() + y * row);
    }
    if (width) {
        *width = w;
    }
    if (height) {
        *height = h;
    }
    return true;
}
