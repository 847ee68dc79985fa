#pragma once
// The OpenGL device behind IDirect3DDevice9, as the rest of platform/gl sees it
// (effects, textures, meshes, the font). Only platform/gl includes this.
//
// How to draw with it, from another platform/gl object:
//   1. GlDevice* gl = glDeviceOf(device);    // nullptr if not an OpenGL device
//   2. makeCurrent(*gl);                      // before any GL call
//   3. buffers: createGlBuffer / updateGlBuffer / deleteGlBuffer (ELEMENT or ARRAY);
//   4. bindVertexLayout(*gl, elements, vertexBuffer, offset, stride): the
//      device's vertex array gets one attribute per element of stream 0, at
//      the location of its semantic (attributeLocation), which is where every
//      effect program binds its `in NAME : SEMANTIC` inputs;
//   5. bindIndexBuffer(*gl, indexBuffer), then beginDraw(*gl) (back buffer as
//      the draw target, viewport), then glDrawElements / glDrawArrays.
// The program, textures and pass states come from the current effect pass
// (BeginPass), exactly as for IDirect3DDevice9::DrawPrimitive.
//
// State shadow: the device remembers what it has bound (program, vertex array,
// buffers, textures and samplers per unit, framebuffers, the device vertex
// array's attributes, raster state, blending, viewport, scissor) and skips
// calls that change nothing, so a steady frame issues only real changes; it
// counts what it issues per frame (lastFrameCounts). Every object draws
// through the helpers below, the font included. Code that makes GL calls of
// its own that change any of these must call invalidateStateShadow afterwards,
// so the next bind is issued for real.
//
// Context loss: when GL robustness reports a reset, every GL object is gone.
// The next successful Reset makes a new context and then calls restore on
// every registered GlManagedLink, which must rebuild its GL objects from its
// own CPU copy. Objects that own GL names register once at creation and
// unregister before they delete them.
#include "platform/d3d9.h"

// The GL names of the target (gl_headers_desktop.h or gl_headers_web.h, chosen by CMake).
#include VANTOREL_GL_HEADERS

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class GlDevice;

// The OpenGL device behind an interface pointer; nullptr when it is another
// implementation (a fake) or nullptr.
GlDevice* glDeviceOf(IDirect3DDevice9* device);
IDirect3DDevice9* interfaceOf(GlDevice& device);

// Makes the device's context current on the calling thread. False when the
// context is gone (lost and not yet reset).
bool makeCurrent(GlDevice& device);

// While the device is lost or waits for its Reset, clears and draws do nothing
// and succeed, as the platform's do. Nothing of those frames is shown, and a
// software rasteriser would otherwise keep every one of them queued, growing
// its memory, and work through them all at the next present, during which the
// program takes no messages: a full-screen window that came back after a
// focus loss froze for seconds, then acted on stale focus changes.
bool discardsDrawing(const GlDevice& device);

// What the context offers, read once at creation.
struct GlFeatures {
    int majorVersion = 0, minorVersion = 0;
    bool clipControl = false; // depth 0..1 without a shader remap
    bool anisotropy = false;  // GL_EXT_texture_filter_anisotropic or GL 4.6
    float maxAnisotropy = 1.0f;
    bool s3tc = false;       // DXT1/3/5 (GL_EXT_texture_compression_s3tc)
    bool s3tcSrgb = false;   // their sRGB forms
    bool rgtc = false;       // BC4 and BC5, unsigned and signed (GL 3.0 or its extensions)
    bool bptc = false;       // BC7 and its sRGB form (GL_ARB_texture_compression_bptc or 4.2)
    bool robustness = false; // glGetGraphicsResetStatus is available
    int maxSamples = 1;
    bool sampleShading = false; // glMinSampleShading (GL 4.0 or GL_ARB_sample_shading)
};
const GlFeatures& features(const GlDevice& device);

// Vertex attribute location of a declaration usage and index, or -1 when
// effects cannot bind it (see Content/Shaders/README.md for the semantics).
int attributeLocation(BYTE usage, BYTE usageIndex);
inline constexpr int attributeLocationCount = 16;

// Buffers. target is GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER; data may be
// nullptr (contents undefined). Return 0 on failure.
GLuint createGlBuffer(GlDevice& device, GLenum target, const void* data, std::size_t bytes);
void updateGlBuffer(GlDevice& device, GLenum target, GLuint buffer, std::size_t offset,
                    const void* data, std::size_t bytes);
void deleteGlBuffer(GlDevice& device, GLuint buffer);

// Vertex layout from a declaration (read up to its D3DDECL_END) over one
// vertex buffer; elements of other streams than 0 are ignored. False when an
// element has a type the layer does not draw.
bool bindVertexLayout(GlDevice& device, const D3DVERTEXELEMENT9* elements, GLuint buffer,
                      std::size_t offset, UINT stride);
void bindIndexBuffer(GlDevice& device, GLuint buffer);

// Targets the back buffer and its viewport, with the current pass's program
// bound; call right before a draw call.
void beginDraw(GlDevice& device);
// Targets the back buffer and its viewport only, for drawing with a program of
// one's own (the font) or none (Clear).
void bindBackBuffer(GlDevice& device);
// The program of the effect pass begun last, 0 outside a pass.
GLuint passProgram(const GlDevice& device);

// Raster state of a pass. cullWinding is the winding that is culled as seen on
// screen: GL_CCW (the default), GL_CW, or GL_NONE for no culling.
// Text blends its colour by coverage and keeps the destination's alpha coverage too.
enum class GlBlend { None, Alpha, Additive, Text };
struct GlRasterState {
    GLenum cullWinding = GL_CCW;
    bool depthTest = true;
    bool depthWrite = true;
    GlBlend blend = GlBlend::None;
    bool sampleShading = false; // every sample shaded on its own, where the context can
};
void applyRasterState(GlDevice& device, const GlRasterState& state);

// Shadowed binds. useProgram makes program the pass's program as well;
// bindProgram only binds it, for drawing outside any effect pass.
void useProgram(GlDevice& device, GLuint program);
void bindProgram(GlDevice& device, GLuint program);
void bindVertexArray(GlDevice& device, GLuint vertexArray);
void enableScissorTest(GlDevice& device, bool enabled);
void setScissorBox(GlDevice& device, GLint x, GLint y, GLsizei width, GLsizei height);
void bindTexture(GlDevice& device, GLuint unit, GLuint texture); // GL_TEXTURE_2D
void bindSampler(GlDevice& device, GLuint unit, GLuint sampler);
void bindArrayBuffer(GlDevice& device, GLuint buffer);
void invalidateStateShadow(GlDevice& device);
// Units 0 to textureUnitCount - 1 are the device's stages and the effects'
// samplers; uploadTextureUnit is where textures are bound to be filled.
inline constexpr GLuint textureUnitCount = 15;
inline constexpr GLuint uploadTextureUnit = 15;

// Deleting through these keeps the shadow from naming a reused GL name.
void deleteGlTexture(GlDevice& device, GLuint texture);
void deleteGlProgram(GlDevice& device, GLuint program);
void deleteGlSampler(GlDevice& device, GLuint sampler);
void deleteGlVertexArray(GlDevice& device, GLuint vertexArray);
// GL_UNPACK_ALIGNMENT and GL_PACK_ALIGNMENT stay 1 on the device's context.

// GL object names, counted by kind while they live. Every platform/gl object
// makes and deletes its names through these (never glGen* / glDelete*
// directly), so the counts are the names alive on the device's context.
enum class GlObjectKind {
    Buffer,
    Texture,
    Sampler,
    Renderbuffer,
    Framebuffer,
    VertexArray,
    Shader,
    Program
};
inline constexpr std::size_t glObjectKindCount = 8;
using GlObjectCounts = std::array<long, glObjectKindCount>;
GLuint genGlName(GlObjectKind kind); // not for shaders and programs
GLuint createGlShader(GLenum stage);
GLuint createGlProgram();
void deleteGlNames(GlObjectKind kind, const GLuint* names, int count); // 0 names are skipped
// The context that held every name is gone: start again from zero.
void forgetGlNames();
// For tests: how many names of each kind are alive now.
GlObjectCounts liveGlObjects();
const char* glObjectKindName(GlObjectKind kind);

// The GL texture name of one of our textures (0 for nullptr or a foreign one).
GLuint glTextureName(IDirect3DTexture9* texture);

// A new ID3DXBuffer holding a copy of the bytes (for materials, messages).
class ID3DXBuffer;
ID3DXBuffer* createDataBuffer(const void* data, std::size_t bytes);

// Objects that must rebuild their GL names after a real context loss.
struct GlManagedLink {
    GlManagedLink* previous = nullptr;
    GlManagedLink* next = nullptr;
    void (*restore)(GlManagedLink& self, GlDevice& device) = nullptr;
    void* owner = nullptr; // the object restore rebuilds
};
void registerManaged(GlDevice& device, GlManagedLink& link);
void unregisterManaged(GlDevice& device, GlManagedLink& link);

// The back buffer's size in pixels and sample count (1 when not multisampled).
void backBufferSize(const GlDevice& device, int* width, int* height, int* samples);

// For tests: the back buffer's current contents, resolved, as RGBA8 bytes with
// the top row first. False when the device cannot be read.
bool readBackBuffer(GlDevice& device, std::vector<std::uint8_t>* rgba, int* width, int* height);

// For tests: the GL binds and state changes the device issued in the frame
// that the last Present ended. The shadow skips every call that would change
// nothing, so these count real changes only; shown nowhere but in tests.
struct GlFrameCounts {
    int programBinds = 0;
    int textureBinds = 0;
    int textureUnitSelects = 0;
    int samplerBinds = 0;
    int bufferBinds = 0; // array and element buffers
    int vertexArrayBinds = 0;
    int framebufferBinds = 0; // draw and read
    int attributeChanges = 0; // attribute pointers, enables and disables
    int stateChanges = 0;     // raster state, blending, viewport, scissor
};
GlFrameCounts lastFrameCounts(const GlDevice& device);

// The draw capture (platform/draw_capture.h, gl_draw_capture_desktop.cpp; none in the browser):
// every GL clear, draw, buffer write and present goes through these right before GL gets it, and
// every name deleted or texture filled again is forgotten. They do nothing unless a capture runs.
void captureClear(GLbitfield mask);
void captureArrayDraw(GLenum mode, GLint first, GLsizei count);
void captureIndexedDraw(GLenum mode, GLsizei count, GLenum type, std::size_t firstByte);
void captureBufferWrite(GLuint buffer, std::size_t offset, const void* data, std::size_t bytes);
void capturePresent(int width, int height);
void captureTextureChanged(GLuint texture);
void captureDeletedNames(GlObjectKind kind, const GLuint* names, int count);

// For tests: while set, the device behaves as lost (TestCooperativeLevel
// reports D3DERR_DEVICELOST); once cleared it reports D3DERR_DEVICENOTRESET
// until a Reset succeeds.
void simulateDeviceLoss(GlDevice& device, bool lost);

// For tests: acts as if GL robustness had reported a context reset, so the
// next Reset makes a new context and every managed object is rebuilt.
void simulateContextLoss(GlDevice& device);
