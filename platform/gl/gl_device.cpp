// The device: scene, clear, present, device loss and reset, the draw call,
// and the shadowed GL binds every platform/gl object goes through.
#include "platform/gl/gl_device.h"

#include "platform/gl/gl_device_state.h"
#include "platform/gl/gl_target.h"
#include "platform/gl/gl_vertex.h"
#include "platform/gl/presented_frame.h"
#include "platform/sdl/window_record.h"

#include <algorithm>

namespace {

// Carries out Direct3D 9 device calls on one OpenGL context. Clear and DrawPrimitive draw into an
// off-screen back buffer, which Present copies to the window. GL binds and state changes go
// through device.shadow, which remembers what GL was last told, so repeated settings cost no GL
// call; code that changes such state directly must update or invalidate the shadow. Loss is
// tracked in loss and contextLost: while either is set, drawing is accepted but dropped, and
// TestCooperativeLevel tells the caller when a reset is due.
bool isFullScreen(const D3DPRESENT_PARAMETERS& p) {
    return p.Windowed == FALSE;
}

// A full-screen device is lost while its window is minimised or without focus.
bool windowHidesFullScreen(const GlDevice& d) {
    // A windowed device is not lost by losing focus.
    if (!isFullScreen(d.parameters)) {
        return false;
    }
    const Uint32 flags = SDL_GetWindowFlags(d.window);
    return (flags & SDL_WINDOW_MINIMIZED) != 0 || (flags & SDL_WINDOW_INPUT_FOCUS) == 0;
}

// Lists use a fixed number of vertices per primitive, while strips and fans share them: 10
// triangles take 30 vertices as a list but 12 as a strip. An unknown type yields 0 vertices and
// GL_POINTS, which primitiveMode tells apart from a real point list by checking the type's range.
GLenum primitiveModeOf(D3DPRIMITIVETYPE type, UINT primitives, UINT* vertices) {
    switch (type) {
    case D3DPT_POINTLIST:
        *vertices = primitives;
        return GL_POINTS;
    case D3DPT_LINELIST:
        *vertices = primitives * 2;
        return GL_LINES;
    case D3DPT_LINESTRIP:
        *vertices = primitives + 1;
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        *vertices = primitives * 3;
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        *vertices = primitives + 2;
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        *vertices = primitives + 2;
        return GL_TRIANGLE_FAN;
    }
    *vertices = 0;
    return GL_POINTS;
}

// The GL mode of a primitive type and the vertices it takes; false for an unknown type.
bool primitiveMode(D3DPRIMITIVETYPE type, UINT primitives, GLenum* mode, UINT* vertices) {
    *mode = primitiveModeOf(type, primitives, vertices);
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
}

// Direct3D measures y from the top and GL from the bottom, so the box starts at height minus the
// lower edge. On a back buffer 480 high, y1 = 100 and y2 = 200 give a box at y = 280, 100 high.
// Edges are clamped to the back buffer, and a reversed rectangle becomes an empty box, since
// glScissor rejects negative sizes.
void setScissor(GlDevice& d, const D3DRECT& r) {
    const int height = d.backBuffer.height;
    const int x1 = std::clamp<int>(r.x1, 0, d.backBuffer.width),
              x2 = std::clamp<int>(r.x2, 0, d.backBuffer.width);
    const int y1 = std::clamp<int>(r.y1, 0, height), y2 = std::clamp<int>(r.y2, 0, height);
    setScissorBox(d, x1, height - std::max(y1, y2), std::max(0, x2 - x1), std::max(0, y2 - y1));
}

} // namespace

// GL deletes names in the current context, so this one is made current first, and the back buffer
// and vertex array go before the context that holds them.
GlDevice::~GlDevice() {
    if (context == nullptr) {
        return;
    }
    SDL_GL_MakeCurrent(window, context);
    destroyBackBuffer(*this);
    deleteGlNames(GlObjectKind::VertexArray, &vertexArray, 1);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
}

ULONG GlDevice::AddRef() {
    return ++references;
}

ULONG GlDevice::Release() {
    // The count is copied to a local because the member no longer exists after delete this.
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps) {
    // The texture size below is asked of GL, so the context has to be current even for a plain
    // query of abilities.
    if (caps == nullptr || !makeCurrent(*this)) {
        return D3DERR_INVALIDCALL;
    }
    *caps = D3DCAPS9{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    // One means no anisotropic filtering; it is raised only when the context offers the feature.
    caps->MaxAnisotropy = 1;
    if (glFeatures.anisotropy) {
        caps->RasterCaps |= D3DPRASTERCAPS_ANISOTROPY;
        caps->MaxAnisotropy = static_cast<DWORD>(glFeatures.maxAnisotropy);
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(maxSize);
    return D3D_OK;
}

// The answer moves in steps. A reset seen in GL, a simulated loss or a hidden full-screen window
// gives D3DERR_DEVICELOST; once that cause no longer holds, the next call turns Lost into NotReset
// and answers D3DERR_DEVICENOTRESET. Nothing here returns the device to Operational.
HRESULT GlDevice::TestCooperativeLevel() {
    // Once contextLost is set, GL is not asked again, so a context reset is reported as lost here
    // once and then falls through to the NotReset step.
    if (!contextLost && makeCurrent(*this) && contextResetReported(*this)) {
        contextLost = true;
        loss = GlLossState::Lost;
        return D3DERR_DEVICELOST;
    }
    if (simulatedLoss || windowHidesFullScreen(*this)) {
        loss = GlLossState::Lost;
        return D3DERR_DEVICELOST;
    }
    if (loss == GlLossState::Lost || contextLost) {
        loss = GlLossState::NotReset;
    }
    return loss == GlLossState::NotReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT GlDevice::Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
    // The low three bits are the target, depth and stencil flags; a call with none of them has
    // nothing to clear and is refused.
    if ((rectCount > 0 && rects == nullptr) || (flags & 7) == 0 || !makeCurrent(*this)) {
        return D3DERR_INVALIDCALL;
    }
    // A lost device still reports success; the caller learns of the loss from Present or
    // TestCooperativeLevel.
    if (discardsDrawing(*this)) {
        return D3D_OK;
    }
    bindBackBuffer(*this);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        // D3DCOLOR is packed as alpha, red, green, blue from the top byte down: 0x80FF0000 gives
        // red 1.0, green and blue 0 and alpha 128 / 255, about 0.5.
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                     (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        setClearDepth(std::clamp(z, 0.0f, 1.0f));
        // Clearing obeys the depth-write mask, whatever the pass wants.
        if (!shadow.rasterKnown || !shadow.raster.depthWrite) {
            glDepthMask(GL_TRUE);
            ++frameCounts.stateChanges;
        }
        // Recorded so that the next applyRasterState with depth writes off sees a difference and
        // turns the mask off again.
        shadow.raster.depthWrite = true;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (rectCount == 0) {
        // glClear obeys the scissor test, so a leftover box would limit a clear meant for the
        // whole buffer.
        enableScissorTest(*this, false);
        captureClear(mask);
        glClear(mask);
        return D3D_OK;
    }
    // GL clears one box at a time, so the same mask is cleared once per rectangle, with the
    // scissor box moved in between.
    enableScissorTest(*this, true);
    for (DWORD i = 0; i < rectCount; ++i) {
        setScissor(*this, rects[i]);
        captureClear(mask);
        glClear(mask);
    }
    // The test is left off so that the last rectangle does not clip the draws that follow.
    enableScissorTest(*this, false);
    return D3D_OK;
}

HRESULT GlDevice::BeginScene() {
    // Scenes do not nest: a second BeginScene without EndScene fails and leaves the first one
    // open.
    if (inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene() {
    if (!inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = false;
    return D3D_OK;
}

// The source and target rectangles, the window override and the dirty region are ignored: the
// whole back buffer goes to the device's own window.
HRESULT GlDevice::Present(const RECT*, const RECT*, HWND, const void*) {
    // NotReset counts as lost here too, so presenting fails until loss is Operational and
    // contextLost is cleared.
    if (loss != GlLossState::Operational || contextLost) {
        return D3DERR_DEVICELOST;
    }
    if (!makeCurrent(*this)) {
        return D3DERR_DEVICELOST;
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    // The direct resolve is tried only when the sizes match. If they differ, or the direct way
    // reports failure, the picture takes the path through the resolve buffer.
    const bool sameSize = width == backBuffer.width && height == backBuffer.height;
    if (!(sameSize && resolveIntoWindow(*this))) {
        // Through the resolve buffer: a multisampled blit cannot scale.
        resolveBackBuffer(*this);
        bindDrawFramebuffer(*this, 0);
        // With equal sizes GL_NEAREST copies pixel for pixel; GL_LINEAR smooths the picture when
        // it is stretched to the window.
        glBlitFramebuffer(0, 0, backBuffer.width, backBuffer.height, 0, 0, width, height,
                          GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    }
    capturePresent(width, height);
    presentToScreen(window);
    // The finished frame's counts are kept for lastFrameCounts, and counting starts again from
    // zero for the next frame.
    presentedCounts = frameCounts;
    frameCounts = GlFrameCounts{};
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** result) {
    if (result == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *result = nullptr;
    // Null elements count as length 0 and are refused together with an empty declaration. The
    // caller's pointer has already been set to null, so a failure does not leave an old value in
    // it.
    const std::size_t count = elements ? declarationLength(elements) : 0;
    if (count == 0 || !validElements(elements, count)) {
        return D3DERR_INVALIDCALL;
    }
    *result = new GlVertexDeclaration(*this, elements, count);
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** result, HANDLE* sharedHandle) {
    if (result == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *result = nullptr;
    // Only plain, unshared buffers in the managed or default pool are accepted; any usage flag is
    // refused instead of being ignored.
    if (length == 0 || usage != 0 || sharedHandle != nullptr ||
        (pool != D3DPOOL_MANAGED && pool != D3DPOOL_DEFAULT)) {
        return D3DERR_INVALIDCALL;
    }
    auto* buffer = new GlVertexBuffer(*this, length);
    // The object exists even when its GL storage could not be made, so it is given up through
    // Release and the caller's pointer stays null.
    if (!buffer->valid()) {
        buffer->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *result = buffer;
    return D3D_OK;
}

HRESULT GlDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* value) {
    // The cast gives null both for a null argument and for an object of another class. Null is
    // allowed and unbinds the declaration; a foreign object is refused and the present one stays.
    auto* ours = dynamic_cast<GlVertexDeclaration*>(value);
    if (value != nullptr && ours == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    declaration = ours;
    return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT index, IDirect3DVertexBuffer9* buffer, UINT offset,
                                  UINT stride) {
    auto* ours = dynamic_cast<GlVertexBuffer*>(buffer);
    // There is a single vertex stream, so any index but 0 is refused. A null buffer unbinds the
    // stream, after which DrawPrimitive fails.
    if (index != 0 || (buffer != nullptr && ours == nullptr)) {
        return D3DERR_INVALIDCALL;
    }
    stream = ours;
    streamOffset = offset;
    streamStride = stride;
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
    if (stage >= textureUnitCount || !makeCurrent(*this)) {
        return D3DERR_INVALIDCALL;
    }
    const GLuint name = glTextureName(texture);
    // A texture that has no GL name is an error; without this check the call would bind texture 0
    // and report success.
    if (texture != nullptr && name == 0) {
        return D3DERR_INVALIDCALL;
    }
    bindTexture(*this, stage, name);
    return D3D_OK;
}

// Arguments are checked before the loss test, so a bad call fails even on a lost device. The
// declaration, stream, stride and pass program must have been set beforehand.
HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    UINT vertices = 0;
    GLenum mode = GL_POINTS;
    if (!primitiveMode(type, primitiveCount, &mode, &vertices) || declaration == nullptr ||
        stream == nullptr || streamStride == 0 || desiredProgram == 0 || !makeCurrent(*this)) {
        return D3DERR_INVALIDCALL;
    }
    // This must come before the range check: an empty triangle list has 0 vertices, and vertices -
    // 1 would wrap when startVertex is 0. The primitive count is tested because an empty strip
    // still computes 2 vertices.
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    // Every vertex drawn must lie inside the buffer.
    const std::uint64_t last = static_cast<std::uint64_t>(startVertex) + vertices - 1;
    // The last vertex needs only its own extent, not a full stride. With offset 0, stride 32,
    // extent 24, start 4 and two listed triangles, the last vertex is 9 and the end is 9 * 32 + 24
    // = 312 bytes.
    const std::uint64_t end =
        streamOffset + last * streamStride + vertexExtent(declaration->elements());
    if (end > stream->length()) {
        return D3DERR_INVALIDCALL;
    }
    if (discardsDrawing(*this)) {
        return D3D_OK;
    }
    beginDraw(*this);
    if (!bindVertexLayout(*this, declaration->elements(), stream->name(), streamOffset,
                          streamStride)) {
        return D3DERR_INVALIDCALL;
    }
    captureArrayDraw(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    return D3D_OK;
}

// Drops the device's pointer if it is this declaration, so that a later draw fails its null check
// instead of reading an object that is gone. Another bound declaration is left alone.
void GlDevice::forget(const GlVertexDeclaration* value) {
    if (declaration == value) {
        declaration = nullptr;
    }
}

// The same for the stream; its offset and stride stay, but DrawPrimitive refuses to draw without a
// buffer.
void GlDevice::forget(const GlVertexBuffer* value) {
    if (stream == value) {
        stream = nullptr;
    }
}

// The shadowed binds.

GlDevice* glDeviceOf(IDirect3DDevice9* device) {
    // A null device or one of another class gives null, so the caller has to check the result.
    return dynamic_cast<GlDevice*>(device);
}

IDirect3DDevice9* interfaceOf(GlDevice& device) {
    return &device;
}

const GlFeatures& features(const GlDevice& device) {
    return device.glFeatures;
}

// GL calls act on the thread's current context, so entry points call this before touching GL. The
// comparison spares an SDL call when the context is already current; false means no GL call may
// follow.
bool makeCurrent(GlDevice& device) {
    if (device.context == nullptr) {
        return false;
    }
    if (SDL_GL_GetCurrentContext() == device.context) {
        return true;
    }
    return SDL_GL_MakeCurrent(device.window, device.context) == 0;
}

// NotReset discards as well as Lost, so drawing resumes only once the device is Operational again.
bool discardsDrawing(const GlDevice& device) {
    return device.loss != GlLossState::Operational || device.contextLost;
}

void beginDraw(GlDevice& device) {
    bindBackBuffer(device);
    // Drawing outside a pass (the font) may have left its own program bound;
    // the pass's program is the one to draw with.
    bindProgram(device, device.desiredProgram);
}

void bindBackBuffer(GlDevice& device) {
    bindDrawFramebuffer(device, device.backBuffer.framebuffer);
    // The viewport is set only while it is unknown. Code that changes the GL viewport or the back
    // buffer's size must therefore clear viewportKnown, or later draws use the old rectangle.
    if (!device.shadow.viewportKnown) {
        glViewport(0, 0, device.backBuffer.width, device.backBuffer.height);
        device.shadow.viewportKnown = true;
        ++device.frameCounts.stateChanges;
    }
}

// Sends GL only the differences between state and the shadow. While rasterKnown is false the
// shadow's raster fields mean nothing, so the on/off settings are sent whatever they hold.
void applyRasterState(GlDevice& device, const GlRasterState& state) {
    GlStateShadow& s = device.shadow;
    int& changes = device.frameCounts.stateChanges;
    const bool known = s.rasterKnown;
    const bool wasCulling = known && s.raster.cullWinding != GL_NONE;
    if (!known || s.raster.cullWinding != state.cullWinding) {
        if (state.cullWinding == GL_NONE) {
            glDisable(GL_CULL_FACE);
            ++changes;
        } else {
            // Going from one culled winding to the other only needs a new face, since culling is
            // already enabled.
            if (!wasCulling) {
                glEnable(GL_CULL_FACE);
                ++changes;
            }
            // The face last culled is GL's state even while culling was off.
            const GLenum face = state.cullWinding == GL_CCW ? GL_BACK : GL_FRONT;
            // initializeContextState makes clockwise triangles the front, so culling GL_CCW means
            // culling GL_BACK. That face is already recorded there, and a first pass with this
            // setting needs no glCullFace.
            if (!s.cullFaceKnown || s.cullFace != face) {
                glCullFace(face);
                s.cullFace = face;
                s.cullFaceKnown = true;
                ++changes;
            }
        }
    }
    if (!known || s.raster.depthTest != state.depthTest) {
        state.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        ++changes;
    }
    if (!known || s.raster.depthWrite != state.depthWrite) {
        glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
        ++changes;
    }
    if (!known || s.raster.blend != state.blend) {
        if (state.blend == GlBlend::None) {
            glDisable(GL_BLEND);
            ++changes;
        } else {
            if (!known || s.raster.blend == GlBlend::None) {
                glEnable(GL_BLEND);
                ++changes;
            }
            // The blend function outlives glDisable, so it is remembered apart from the on/off
            // state: going Alpha, None, Alpha costs one glBlendFunc and, the second time, just a
            // glEnable.
            if (s.blendFunction != state.blend) {
                if (state.blend == GlBlend::Alpha) {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                } else if (state.blend == GlBlend::Text) {
                    // Colour blends as for Alpha, but the alpha channel adds the full source
                    // alpha: 0.5 drawn over 0 leaves 0.5, where the plain function would leave
                    // 0.25.
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                        GL_ONE_MINUS_SRC_ALPHA);
                } else {
                    glBlendFunc(GL_ONE, GL_ONE);
                }
                s.blendFunction = state.blend;
                ++changes;
            }
        }
    }
    // Without the feature the wish is reduced to false and no GL call is made. The reduced value
    // is what gets stored below, so the shadow matches what GL really does.
    const bool sampleShading = state.sampleShading && device.glFeatures.sampleShading;
    if (device.glFeatures.sampleShading && (!known || s.raster.sampleShading != sampleShading)) {
        setSampleShading(sampleShading);
        ++changes;
    }
    s.raster = state;
    s.raster.sampleShading = sampleShading;
    s.rasterKnown = true;
}

GLuint passProgram(const GlDevice& device) {
    return device.desiredProgram;
}

// Sets the program of the pass. It is remembered in desiredProgram apart from the one bound now,
// so that beginDraw can bring it back after another bindProgram.
void useProgram(GlDevice& device, GLuint program) {
    device.desiredProgram = program;
    bindProgram(device, program);
}

// Changes what GL has bound but not the pass's program, which suits drawing that is only passing
// through.
void bindProgram(GlDevice& device, GLuint program) {
    if (device.shadow.program == program) {
        return;
    }
    glUseProgram(program);
    device.shadow.program = program;
    ++device.frameCounts.programBinds;
}

void enableScissorTest(GlDevice& device, bool enabled) {
    GlStateShadow& s = device.shadow;
    if (s.scissorTestKnown && s.scissorTest == enabled) {
        return;
    }
    enabled ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    s.scissorTest = enabled;
    s.scissorTestKnown = true;
    ++device.frameCounts.stateChanges;
}

void setScissorBox(GlDevice& device, GLint x, GLint y, GLsizei width, GLsizei height) {
    GlStateShadow& s = device.shadow;
    // The four numbers are compared as one, so a change in any of them sends the whole box.
    const std::array<GLint, 4> box{x, y, width, height};
    if (s.scissorBoxKnown && s.scissorBox == box) {
        return;
    }
    glScissor(x, y, width, height);
    s.scissorBox = box;
    s.scissorBoxKnown = true;
    ++device.frameCounts.stateChanges;
}

void bindTexture(GlDevice& device, GLuint unit, GLuint texture) {
    GlStateShadow& s = device.shadow;
    if (unit > textureUnitCount || s.textures[unit] == texture) {
        return;
    }
    // glBindTexture acts on the active unit, so that is switched first. When the texture is
    // already bound the function returns before this, so callers cannot count on unit being the
    // active one afterwards.
    if (s.activeUnit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        s.activeUnit = unit;
        ++device.frameCounts.textureUnitSelects;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    s.textures[unit] = texture;
    ++device.frameCounts.textureBinds;
}

void bindSampler(GlDevice& device, GLuint unit, GLuint sampler) {
    GlStateShadow& s = device.shadow;
    if (unit > textureUnitCount || s.samplers[unit] == sampler) {
        return;
    }
    // glBindSampler takes the unit itself, so the active texture unit does not matter and is left
    // alone.
    glBindSampler(unit, sampler);
    s.samplers[unit] = sampler;
    ++device.frameCounts.samplerBinds;
}

// Needed whenever GL's state may differ from what was recorded, as with a new context. Names
// become unknownName because 0 is itself a valid binding: a shadow of 0 would skip a bind of 0
// that GL still needs. desiredProgram lies outside the shadow and is kept.
void invalidateStateShadow(GlDevice& device) {
    GlStateShadow& s = device.shadow;
    s = GlStateShadow{};
    s.textures.fill(unknownName);
    s.samplers.fill(unknownName);
}

void deleteGlTexture(GlDevice& device, GLuint texture) {
    if (texture == 0 || !makeCurrent(device)) {
        return;
    }
    // GL may hand a deleted name out again. If the shadow still held it, binding the new texture
    // of that name would be skipped as already done, so the name is forgotten in every unit that
    // had it.
    for (GLuint& t : device.shadow.textures) {
        if (t == texture) {
            t = unknownName;
        }
    }
    deleteGlNames(GlObjectKind::Texture, &texture, 1);
}

void deleteGlProgram(GlDevice& device, GLuint program) {
    if (program == 0 || !makeCurrent(device)) {
        return;
    }
    if (device.shadow.program == program) {
        device.shadow.program = unknownName;
    }
    // With no pass program left, DrawPrimitive refuses to draw until useProgram names another.
    if (device.desiredProgram == program) {
        device.desiredProgram = 0;
    }
    deleteGlNames(GlObjectKind::Program, &program, 1);
}

void deleteGlSampler(GlDevice& device, GLuint sampler) {
    if (sampler == 0 || !makeCurrent(device)) {
        return;
    }
    // A sampler can be bound to several units at once, so the search does not stop at the first
    // match.
    for (GLuint& s : device.shadow.samplers) {
        if (s == sampler) {
            s = unknownName;
        }
    }
    deleteGlNames(GlObjectKind::Sampler, &sampler, 1);
}

void deleteGlVertexArray(GlDevice& device, GLuint vertexArray) {
    if (vertexArray == 0 || !makeCurrent(device)) {
        return;
    }
    // Forgotten before the delete for the same reason: a reused name must not pass for one still
    // bound.
    if (device.shadow.vertexArray == vertexArray) {
        device.shadow.vertexArray = unknownName;
    }
    deleteGlNames(GlObjectKind::VertexArray, &vertexArray, 1);
}

// These are the totals of the last frame presented; counts of the frame in progress are not
// included.
GlFrameCounts lastFrameCounts(const GlDevice& device) {
    return device.presentedCounts;
}

void registerManaged(GlDevice& device, GlManagedLink& link) {
    GlManagedLink& head = device.managed;
    if (head.next == nullptr) {
        head.next = head.previous = &head;
    }
    link.previous = head.previous;
    link.next = &head;
    head.previous->next = &link;
    head.previous = &link;
}

void unregisterManaged(GlDevice&, GlManagedLink& link) {
    // A null next marks a link that is in no ring, so unregistering twice does nothing the second
    // time.
    if (link.next == nullptr) {
        return;
    }
    link.previous->next = link.next;
    link.next->previous = link.previous;
    link.next = link.previous = nullptr;
}

// Ending the simulation clears just the flag. loss stays Lost until TestCooperativeLevel moves it
// to NotReset, so the caller goes through the same steps as after a real loss.
void simulateDeviceLoss(GlDevice& device, bool lost) {
    device.simulatedLoss = lost;
    if (lost) {
        device.loss = GlLossState::Lost;
    }
}

// Sets the same two fields as a reset found in GL. As contextLost is already set,
// TestCooperativeLevel skips its GL query and, with the window in view and no simulated device
// loss, answers D3DERR_DEVICENOTRESET at once.
void simulateContextLoss(GlDevice& device) {
    device.contextLost = true;
    device.loss = GlLossState::Lost;
}
