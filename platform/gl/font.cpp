// ID3DXFont on the OpenGL device: the glyphs of one face (font_face.cpp) in a
// coverage texture, drawn as textured quads straight into the back buffer.
// All storage is made at creation; drawing allocates nothing.
#include "platform/d3dx9.h"
#include "platform/gl/drawn_text.h"
#include "platform/gl/font_face.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_target.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int quadsPerBatch = 512; // a longer text is drawn in several batches
constexpr int floatsPerVertex = 4; // x, y in back-buffer pixels; u, v
constexpr int verticesPerQuad = 6;
constexpr int tabStopChars = 8; // tab stops every 8 average character widths

const char* const vertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 atlasCoord;
uniform vec2 viewport;
out vec2 uv;
void main() {
    // Pixels from the top-left corner to clip space.
    gl_Position = vec4(position.x / viewport.x * 2.0 - 1.0, 1.0 - position.y / viewport.y * 2.0, 0.0, 1.0);
    uv = atlasCoord;
}
)";

// The atlas has one channel, so coverage arrives in red and scales the alpha alone; the colour is
// not premultiplied.
const char* const fragmentShader = R"(#version 330 core
in vec2 uv;
uniform sampler2D atlas;
uniform vec4 color;
out vec4 fragColor;
void main() { fragColor = vec4(color.rgb, color.a * texture(atlas, uv).r); }
)";

// Returns 0 when compiling fails, with the shader already deleted; otherwise the caller owns the
// name and must delete it.
GLuint compileShader(GLenum stage, const char* source) {
    const GLuint shader = createGlShader(stage);
    const std::string text = sourceForContext(source);
    const char* const chars = text.c_str();
    glShaderSource(shader, 1, &chars, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        deleteGlNames(GlObjectKind::Shader, &shader, 1);
        return 0;
    }
    return shader;
}

GLuint linkTextProgram() {
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexShader);
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentShader);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = createGlProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            deleteGlNames(GlObjectKind::Program, &program, 1);
            program = 0;
        }
    }
    // GL keeps an attached shader alive until its program goes, so both can be deleted here
    // whether or not the link succeeded.
    const GLuint shaders[] = {vertex, fragment};
    deleteGlNames(GlObjectKind::Shader, shaders, 2);
    return program;
}

// 0xAARRGGBB to the four floats the fragment stage blends with.
std::array<float, 4> colorComponents(D3DCOLOR color) {
    // The result is in red, green, blue, alpha order: 0x80FF0000 gives 1, 0, 0 and about 0.502.
    return {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
            (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f};
}

// A reference-counted font that keeps its device referenced and its atlas in memory, so the GL
// objects can be rebuilt at any time. The constructor leaves those objects unmade: createGlObjects
// must succeed before text can be drawn. Each DrawTextA call sets the state, lays the text out
// into vertices_, sends it in batches through flush and switches the scissor off again.
class GlFont final : public ID3DXFont {
  public:
    GlFont(GlDevice& device, FontFace face) : device_(device), face_(std::move(face)) {
        interfaceOf(device_)->AddRef();
        vertices_.resize(static_cast<std::size_t>(quadsPerBatch) * verticesPerQuad *
                         floatsPerVertex);
        link_.restore = &GlFont::restore;
        link_.owner = this;
        registerManaged(device_, link_);
    }

    // The order matters: the link is withdrawn before the font's parts go, and the device is
    // released last because both steps before it still use it.
    ~GlFont() {
        unregisterManaged(device_, link_);
        destroyGlObjects();
        interfaceOf(device_)->Release();
    }

    // A copy would carry a link whose owner is still the first font, and would delete the same GL
    // names twice.
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;

    // Makes the texture, program, vertex array and buffer on the current context.
    bool createGlObjects() {
        if (!makeCurrent(device_)) {
            return false;
        }
        // Only this function's own calls decide below: an error another
        // object left pending must not fail the font.
        while (glGetError() != GL_NO_ERROR) {
        }
        program_ = linkTextProgram();
        if (program_ == 0) {
            return false;
        }
        viewportLocation_ = glGetUniformLocation(program_, "viewport");
        colorLocation_ = glGetUniformLocation(program_, "color");
        uniformsKnown_ = false;
        texture_ = genGlName(GlObjectKind::Texture);
        bindTexture(device_, uploadTextureUnit, texture_);
        // Rows are 512 bytes wide, a multiple of GL's default unpack alignment of 4, so the
        // tightly packed atlas uploads without padding.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, face_.atlasWidth, face_.atlasHeight, 0, GL_RED,
                     GL_UNSIGNED_BYTE, face_.atlas.data());
        // The quads map one texel to one pixel, so nearest sampling returns the rasterised
        // coverage unchanged.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        vertexArray_ = genGlName(GlObjectKind::VertexArray);
        buffer_ = genGlName(GlObjectKind::Buffer);
        // The attributes are the font's own vertex array's state, set once here.
        bindVertexArray(device_, vertexArray_);
        bindArrayBuffer(device_, buffer_);
        // Reserves room for a full batch without filling it; flush later overwrites only the front
        // part it needs.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                     nullptr, GL_DYNAMIC_DRAW);
        // A vertex takes 16 bytes, with the position at byte 0 and the atlas coordinates at byte
        // 8. The attribute calls record the buffer bound at that moment, so the buffer must be
        // bound before them.
        const GLsizei stride = floatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(2 * sizeof(float)));
        // GL holds an error until it is read, so this one check covers the calls made since the
        // loop above emptied the queue.
        return glGetError() == GL_NO_ERROR;
    }

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The count is copied to a local because the member no longer exists after the delete.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // Returns the height of the lines laid out, or 0 when the font cannot draw. A negative count
    // means the text ends at its terminator; otherwise exactly count bytes are read and no
    // terminator is needed.
    INT DrawTextA(ID3DXSprite*, const char* text, INT count, RECT* rect, DWORD format,
                  D3DCOLOR color) override {
        if (text == nullptr || rect == nullptr || lost_ || program_ == 0 || !makeCurrent(device_)) {
            return 0;
        }
        const std::size_t length = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
        noteDrawnText(text, length);
        beginTextState(*rect, format, color);
        const int height = layOutAndDraw(text, length, *rect, format);
        endTextState();
        return height;
    }

    // Only stops DrawTextA from drawing until OnResetDevice; the GL objects stay as they are,
    // since rebuilding them is the job of restore.
    HRESULT OnLostDevice() override {
        lost_ = true;
        return D3D_OK;
    }
    HRESULT OnResetDevice() override {
        lost_ = false;
        return D3D_OK;
    }

  private:
    // Static so that it fits the link's plain function pointer; the owner field leads back to the
    // font. The old names are zeroed, not deleted, because the new context may have given the same
    // numbers to other objects. If the program cannot be rebuilt, program_ stays 0 and DrawTextA
    // returns 0.
    static void restore(GlManagedLink& link, GlDevice&) {
        auto* font = static_cast<GlFont*>(link.owner);
        // The old names died with the old context: forget them, then rebuild.
        font->program_ = font->texture_ = font->vertexArray_ = font->buffer_ = 0;
        font->createGlObjects();
    }

    void destroyGlObjects() {
        if (!makeCurrent(device_)) {
            return;
        }
        deleteGlTexture(device_, texture_);
        deleteGlProgram(device_, program_);
        deleteGlBuffer(device_, buffer_);
        deleteGlVertexArray(device_, vertexArray_);
    }

    // Every bind and state goes through the device's shadow, so a second
    // text in the same state, and the draws after it, skip what is set already.
    void beginTextState(const RECT& rect, DWORD format, D3DCOLOR color) {
        bindBackBuffer(device_);
        int width = 0, height = 0, samples = 0;
        backBufferSize(device_, &width, &height, &samples);
        GlRasterState text;
        text.cullWinding = GL_NONE;
        text.depthTest = false;
        text.depthWrite = false;
        text.blend = GlBlend::Text;
        applyRasterState(device_, text);
        // With DT_NOCLIP the scissor test is not touched, which counts on it being off, as
        // endTextState leaves it.
        if ((format & DT_NOCLIP) == 0) {
            // GL's scissor counts rows from the bottom.
            const int w = std::max(0, static_cast<int>(rect.right - rect.left));
            // GL rejects a negative scissor size, so an inverted rectangle becomes an empty one
            // and clips everything.
            const int h = std::max(0, static_cast<int>(rect.bottom - rect.top));
            enableScissorTest(device_, true);
            // In a back buffer 600 rows high, a rectangle from 10 to 50 gives a lower edge of 550
            // and a height of 40.
            setScissorBox(device_, rect.left, height - rect.bottom, w, h);
        }
        bindProgram(device_, program_);
        setUniforms(static_cast<float>(width), static_cast<float>(height), colorComponents(color));
        bindTexture(device_, 0, texture_);
        // With no sampler object on the unit, the filter and wrap modes set on the texture itself
        // apply.
        bindSampler(device_, 0, 0);
        bindVertexArray(device_, vertexArray_);
        // The array buffer binding is not part of the vertex array, and flush writes through it,
        // so it has to be bound separately.
        bindArrayBuffer(device_, buffer_);
    }

    void endTextState() {
        // Clear and the effects' draws expect no scissor; their passes set their own raster state.
        enableScissorTest(device_, false);
    }

    // The program's uniforms are its own state: sent only when they change.
    void setUniforms(float width, float height, const std::array<float, 4>& color) {
        // The flag is needed as well as the comparison: after a rebuild the cached values may
        // equal the wanted ones while the new program still holds zeros.
        if (uniformsKnown_ && width == viewportSize_[0] && height == viewportSize_[1] &&
            color == color_) {
            return;
        }
        // These calls act on the program in use, so bindProgram has to come first.
        glUniform2f(viewportLocation_, width, height);
        glUniform4f(colorLocation_, color[0], color[1], color[2], color[3]);
        viewportSize_ = {width, height};
        color_ = color;
        uniformsKnown_ = true;
    }

    // Walks the text line by line from the rectangle's top-left corner and
    // draws its glyphs; returns the height of the lines laid out.
    int layOutAndDraw(const char* text, std::size_t length, const RECT& rect, DWORD format) {
        // loadFontFace keeps the average width at 1 or more, so the division by tabWidth below
        // cannot be by zero.
        const int tabWidth = tabStopChars * face_.averageCharWidth;
        int penX = rect.left;
        int lineTop = rect.top;
        int quads = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\n') {
                penX = rect.left;
                lineTop += face_.lineHeight;
                continue;
            }
            if (c == '\r') {
                continue;
            }
            if (c == '\t' && (format & DT_EXPANDTABS) != 0) {
                // The next stop to the right of the pen, counted from the left edge.
                const int column = penX - rect.left;
                // With stops every 56 pixels and a left edge of 10, a pen at 70 is in column 60
                // and moves to 10 + 2 * 56 = 122. A pen exactly on a stop moves on to the next
                // one.
                penX = rect.left + (column / tabWidth + 1) * tabWidth;
                continue;
            }
            // The text is read byte by byte, so a character of two UTF-8 bytes draws as two
            // question marks.
            const int code = (c >= firstGlyph && c <= lastGlyph) ? c : '?';
            // A tab that is not expanded takes the space glyph instead of the question mark.
            const GlyphBox& glyph = face_.glyphs[c == '\t' ? ' ' - firstGlyph : code - firstGlyph];
            // A glyph without pixels, such as the space, adds no quad but still moves the pen.
            if (glyph.width > 0 && glyph.height > 0) {
                // The baseline lies ascent below the line's top: with lineTop 100, ascent 13 and
                // bearingY 9 the quad starts at row 104.
                appendQuad(quads++, glyph, penX + glyph.bearingX,
                           lineTop + face_.ascent - glyph.bearingY);
                // Sending the batch as soon as it is full keeps the index below quadsPerBatch, so
                // appendQuad stays inside vertices_.
                if (quads == quadsPerBatch) {
                    flush(quads);
                    quads = 0;
                }
            }
            penX += glyph.advance;
        }
        flush(quads);
        // The last line counts even without a line break: at a line height of 16, "a\nb" gives 32
        // and an empty text 16.
        return lineTop + face_.lineHeight - static_cast<int>(rect.top);
    }

    void appendQuad(int index, const GlyphBox& glyph, int left, int top) {
        const float x0 = static_cast<float>(left), y0 = static_cast<float>(top);
        const float x1 = x0 + glyph.width, y1 = y0 + glyph.height;
        const float aw = static_cast<float>(face_.atlasWidth);
        const float ah = static_cast<float>(face_.atlasHeight);
        // Texels become fractions of the atlas: in a width of 512, a glyph 8 wide at texel 64
        // spans 0.125 to 0.140625.
        const float u0 = glyph.atlasX / aw, v0 = glyph.atlasY / ah;
        const float u1 = (glyph.atlasX + glyph.width) / aw, v1 = (glyph.atlasY + glyph.height) / ah;
        const float quad[verticesPerQuad][floatsPerVertex] = {
            {x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1},
            {x0, y1, u0, v1}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
        };
        // A quad is 24 floats, so quad 3 starts at float 72.
        std::memcpy(&vertices_[static_cast<std::size_t>(index) * sizeof(quad) / sizeof(float)],
                    quad, sizeof(quad));
    }

    // Needs the program, vertex array and buffer that beginTextState bound.
    void flush(int quads) {
        if (quads == 0 || discardsDrawing(device_)) {
            return;
        }
        const std::size_t floats =
            static_cast<std::size_t>(quads) * verticesPerQuad * floatsPerVertex;
        // GL runs commands in order, so an earlier batch still draws its own vertices although
        // this overwrites the same bytes.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats * sizeof(float)),
                        vertices_.data());
        // The capture calls take the same bytes and counts as the GL calls beside them; a change
        // to one must be made to the other.
        captureBufferWrite(buffer_, 0, vertices_.data(), floats * sizeof(float));
        captureArrayDraw(GL_TRIANGLES, 0, quads * verticesPerQuad);
        glDrawArrays(GL_TRIANGLES, 0, quads * verticesPerQuad);
    }

    GlDevice& device_;
    // Kept after the upload, because restore needs the atlas again for a new context.
    FontFace face_;
    std::vector<float> vertices_; // one batch of quads, sized once
    GlManagedLink link_;
    // The first reference belongs to whoever created the font.
    ULONG references_ = 1;
    bool lost_ = false;
    GLuint program_ = 0, texture_ = 0, vertexArray_ = 0, buffer_ = 0;
    GLint viewportLocation_ = -1, colorLocation_ = -1;
    bool uniformsKnown_ = false; // false until sent on the current program
    std::array<float, 2> viewportSize_{};
    std::array<float, 4> color_{};
};

} // namespace

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT, UINT weight, UINT, BOOL italic,
                        DWORD, DWORD, DWORD, DWORD, const char* faceName, ID3DXFont** font) {
    if (font == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *font = nullptr;
    GlDevice* gl = glDeviceOf(device);
    if (gl == nullptr || faceName == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    FontFace face;
    // A weight of 0 means the caller does not care, so the regular weight is asked for.
    if (!loadFontFace(faceName, height, weight == 0 ? FW_NORMAL : weight, italic != FALSE, face,
                      nullptr)) {
        return D3DXERR_INVALIDDATA;
    }
    auto* created = new (std::nothrow) GlFont(*gl, std::move(face));
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    if (!created->createGlObjects()) {
        // Drops the only reference, so the destructor unregisters the font and deletes whatever GL
        // objects were made.
        created->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *font = created;
    return D3D_OK;
}
