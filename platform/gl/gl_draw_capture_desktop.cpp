// The draw capture (platform/draw_capture.h): at every clear, draw and
// present the device notes what GL itself holds (glGet*), so the list shows
// exactly the state the draw ran with whatever path set it. Objects are read
// back the first time a draw uses them; buffer writes after that are noted
// as they happen. Every binding a query changes is put back, so the device's
// state shadow stays true.
#include "platform/draw_capture.h"

#include "platform/draw_list/draw_list.h"
#include "platform/gl/gl_device.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

using namespace draw_list;

// Where GL keeps a program's uniforms, found once in readUniforms and used at every draw. uniforms
// and firstWords run parallel to the program's uniform list; samplerUniforms holds indices into
// that list for the sampler2D entries.
struct ProgramLocations {
    std::vector<GLint> uniforms;           // by the program's uniforms in the list
    std::vector<std::uint32_t> firstWords; // where each one's values start
    std::vector<std::uint32_t> samplerUniforms;
};

// The maps lead from a live GL name to its index in the list. GL reuses names, so an entry is
// erased when its object is deleted, while the list item stays because earlier commands still
// refer to it by index.
struct Capture {
    DrawList list;
    std::unordered_map<GLuint, std::uint32_t> programs, textures, samplers, buffers, targets;
    std::vector<ProgramLocations> locations; // by program index
    std::string failure;                     // the first draw the list could not hold
    bool sawFirstDraw = false;
};

// Null until StartDrawCapture; the capture functions the device calls return at once while it is
// null.
std::unique_ptr<Capture> capture;

GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

std::uint32_t unsignedInteger(GLenum name) {
    return static_cast<std::uint32_t>(integer(name));
}

// Only the first reason is kept, since later ones may just follow from it: after an unsupported
// uniform type, noteDraw also reports a draw without a program, and that must not hide the cause.
void fail(Capture& c, const std::string& why) {
    if (c.failure.empty()) {
        c.failure = why;
    }
}

// Equal items share one entry, so a state used by a thousand draws is stored once. The search is
// linear and relies on the type's equality, which means each field of an item has to be filled the
// same way for the same state.
template <typename T> std::uint32_t indexOf(std::vector<T>& items, const T& item) {
    const auto found = std::find(items.begin(), items.end(), item);
    if (found != items.end()) {
        return static_cast<std::uint32_t>(found - items.begin());
    }
    items.push_back(item);
    return static_cast<std::uint32_t>(items.size() - 1);
}

// Buffers

std::uint32_t bufferIndex(Capture& c, GLuint name) {
    if (name == 0) {
        return none;
    }
    // A known buffer is not read again. Its later contents come from the BufferWrite commands that
    // captureBufferWrite puts between the draws.
    if (const auto known = c.buffers.find(name); known != c.buffers.end()) {
        return known->second;
    }
    // The copy-read binding point is used because binding there leaves the vertex array's element
    // buffer and the array buffer binding alone. The previous binding is put back after the read.
    const GLint previous = integer(GL_COPY_READ_BUFFER_BINDING);
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    GLint size = 0;
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    Buffer buffer;
    buffer.data.resize(static_cast<std::size_t>(std::max(size, 0)));
    if (size > 0) {
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, size, buffer.data.data());
    }
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(previous));
    c.list.buffers.push_back(std::move(buffer));
    return c.buffers[name] = static_cast<std::uint32_t>(c.list.buffers.size() - 1);
}

// Programs

std::uint32_t wordsOf(GLenum type) {
    switch (type) {
    case GL_FLOAT:
    case GL_INT:
    case GL_BOOL:
    case GL_SAMPLER_2D:
        return 1;
    case GL_FLOAT_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
    case GL_FLOAT_MAT2:
        return 4;
    case GL_FLOAT_MAT3:
        return 9;
    case GL_FLOAT_MAT4:
        return 16;
    default:
        return 0;
    }
}

bool isIntegerUniform(GLenum type) {
    return type == GL_INT || type == GL_BOOL || type == GL_SAMPLER_2D;
}

// Works from the shaders still attached to the linked program, with room for eight of them.
void readShaders(GLuint name, Program& program) {
    GLuint shaders[8] = {};
    GLsizei count = 0;
    glGetAttachedShaders(name, 8, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
        GLint type = 0, length = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
        // GL's source length counts the terminating null, but the written count does not, so the
        // resize below cuts the string to the text itself. The buffer has at least one character
        // even when the length is 0.
        std::string source(static_cast<std::size_t>(std::max(length, 1)), '\0');
        GLsizei written = 0;
        glGetShaderSource(shaders[i], length, &written, source.data());
        source.resize(static_cast<std::size_t>(written));
        program.shaders.push_back({static_cast<std::uint32_t>(type), std::move(source)});
    }
}

void readAttributes(GLuint name, Program& program) {
    GLint count = 0;
    glGetProgramiv(name, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char text[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(name, static_cast<GLuint>(i), sizeof(text), &length, &size, &type, text);
        const GLint location = glGetAttribLocation(name, text);
        // Built-in inputs such as gl_VertexID are listed as active but have no location, so they
        // are left out.
        if (location >= 0) {
            program.attributes.push_back(
                {std::string(text, static_cast<std::size_t>(length)), location});
        }
    }
}

// Each active uniform, arrays as their elements, with its location.
bool readUniforms(Capture& c, GLuint name, Program& program, ProgramLocations& where) {
    GLint count = 0;
    glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char text[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(name, static_cast<GLuint>(i), sizeof(text), &length, &size, &type, text);
        std::string base(text, static_cast<std::size_t>(length));
        // GL reports an array under the name of its first element: float w[4] arrives as "w[0]"
        // with size 4. The suffix is cut here so that the loop below can form w[0] to w[3]. An
        // array of one element is stored simply as "w".
        if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) {
            base.resize(base.size() - 3);
        }
        const std::uint32_t words = wordsOf(type);
        if (words == 0) {
            fail(c, "a uniform of a type the draw list does not hold: " + base);
            return false;
        }
        for (GLint element = 0; element < size; ++element) {
            const std::string elementName =
                size > 1 ? base + "[" + std::to_string(element) + "]" : base;
            if (type == GL_SAMPLER_2D) {
                where.samplerUniforms.push_back(
                    static_cast<std::uint32_t>(program.uniforms.size()));
            }
            // The word offset is noted before it advances. A mat4, a vec4 and a sampler2D in that
            // order start at words 0, 16 and 20, and uniformWords ends at 21.
            program.uniforms.push_back({elementName, type, words});
            where.uniforms.push_back(glGetUniformLocation(name, elementName.c_str()));
            where.firstWords.push_back(program.uniformWords);
            program.uniformWords += words;
        }
    }
    return true;
}

std::uint32_t programIndex(Capture& c, GLuint name) {
    if (const auto known = c.programs.find(name); known != c.programs.end()) {
        return known->second;
    }
    Program program;
    ProgramLocations where;
    readShaders(name, program);
    readAttributes(name, program);
    // A program that cannot be held is neither added nor remembered, and the reason is already in
    // the capture's failure text.
    if (!readUniforms(c, name, program, where)) {
        return none;
    }
    // Both vectors grow together, so one index serves the program and its locations.
    c.list.programs.push_back(std::move(program));
    c.locations.push_back(std::move(where));
    return c.programs[name] = static_cast<std::uint32_t>(c.list.programs.size() - 1);
}

// The program's uniform values now, appended to the list's words.
std::uint64_t noteUniforms(Capture& c, GLuint name, std::uint32_t index) {
    const Program& program = c.list.programs[index];
    const ProgramLocations& where = c.locations[index];
    // Each draw gets its own full copy of the values, program.uniformWords long, starting here.
    // Nothing is shared between draws, even if no value changed.
    const std::uint64_t offset = c.list.words.size();
    for (std::size_t u = 0; u < program.uniforms.size(); ++u) {
        const Uniform& uniform = program.uniforms[u];
        // Starts at zero, so a uniform without a location, such as a member of a uniform block,
        // still fills its words and the offsets of those after it stay right.
        std::uint32_t words[16] = {};
        if (where.uniforms[u] >= 0) {
            // Integers and floats are both kept as their raw 32 bits. That is what lets noteUnits
            // read a sampler's unit number straight from the words.
            if (isIntegerUniform(uniform.type)) {
                glGetUniformiv(name, where.uniforms[u], reinterpret_cast<GLint*>(words));
            } else {
                glGetUniformfv(name, where.uniforms[u], reinterpret_cast<GLfloat*>(words));
            }
        }
        c.list.words.insert(c.list.words.end(), words, words + uniform.words);
    }
    return offset;
}

// Textures and samplers

GLenum readFormatOf(GLenum internalFormat, GLenum* type) {
    *type = GL_UNSIGNED_BYTE;
    switch (internalFormat) {
    case GL_RGBA8:
    case GL_SRGB8_ALPHA8:
        return GL_RGBA;
    case GL_RGBA8_SNORM:
        *type = GL_BYTE;
        return GL_RGBA;
    case GL_RG8:
        return GL_RG;
    case GL_R8:
        return GL_RED;
    default:
        return 0;
    }
}

GLint levelParameter(GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

// Appends one level of the bound texture. A level that does not exist has zero width or height,
// and the false returned for it is how readTexture finds the end of the chain.
bool readLevel(Texture& texture, GLint level) {
    TextureLevel out;
    out.width = levelParameter(level, GL_TEXTURE_WIDTH);
    out.height = levelParameter(level, GL_TEXTURE_HEIGHT);
    if (out.width <= 0 || out.height <= 0) {
        return false;
    }
    if (texture.compressed) {
        out.data.resize(
            static_cast<std::size_t>(levelParameter(level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE)));
        glGetCompressedTexImage(GL_TEXTURE_2D, level, out.data.data());
    } else {
        // Bytes per texel: 4 for RGBA, 2 for RG, 1 for red. A 64 by 32 RG level therefore takes
        // 4096 bytes.
        const std::size_t texel = texture.format == GL_RGBA ? 4 : texture.format == GL_RG ? 2 : 1;
        out.data.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) *
                        texel);
        glGetTexImage(GL_TEXTURE_2D, level, texture.format, texture.type, out.data.data());
    }
    texture.levels.push_back(std::move(out));
    return true;
}

GLint textureParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// The bound texture's levels and parameters.
bool readTexture(Capture& c, Texture& texture) {
    texture.baseLevel = textureParameter(GL_TEXTURE_BASE_LEVEL);
    // At most 16 levels are tried, because GL's default maximum level is 1000. For a 256 by 256
    // texture with base level 0 the limit is 15; levels 0 to 8 are read and the empty level 9 ends
    // the loop.
    const GLint maxLevel = std::min(textureParameter(GL_TEXTURE_MAX_LEVEL), texture.baseLevel + 15);
    texture.internalFormat =
        static_cast<std::uint32_t>(levelParameter(texture.baseLevel, GL_TEXTURE_INTERNAL_FORMAT));
    texture.compressed = levelParameter(texture.baseLevel, GL_TEXTURE_COMPRESSED) == GL_TRUE;
    if (!texture.compressed) {
        GLenum type = 0;
        texture.format = readFormatOf(texture.internalFormat, &type);
        texture.type = type;
        if (texture.format == 0) {
            fail(c, "a texture of a format the draw list does not read back");
            return false;
        }
    }
    // The work is done in the condition: the body is empty and the loop stops at the first level
    // that cannot be read.
    for (GLint level = texture.baseLevel; level <= maxLevel && readLevel(texture, level); ++level) {
    }
    texture.minFilter = static_cast<std::uint32_t>(textureParameter(GL_TEXTURE_MIN_FILTER));
    texture.magFilter = static_cast<std::uint32_t>(textureParameter(GL_TEXTURE_MAG_FILTER));
    texture.wrapS = static_cast<std::uint32_t>(textureParameter(GL_TEXTURE_WRAP_S));
    texture.wrapT = static_cast<std::uint32_t>(textureParameter(GL_TEXTURE_WRAP_T));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, texture.swizzle.data());
    return !texture.levels.empty();
}

std::uint32_t textureIndex(Capture& c, GLuint name) {
    if (const auto known = c.textures.find(name); known != c.textures.end()) {
        return known->second;
    }
    // Read through the unit textures are filled on, then put both back.
    const GLint activeUnit = integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0 + uploadTextureUnit);
    // The 2D binding belongs to the active unit, so it can be asked for only after the switch. For
    // the same reason the texture is put back before the unit is.
    const GLint previous = integer(GL_TEXTURE_BINDING_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    Texture texture;
    const bool read = readTexture(c, texture);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    glActiveTexture(static_cast<GLenum>(activeUnit));
    if (!read) {
        // Changes nothing if readTexture has already given a more exact reason; it covers the case
        // of a texture without any readable level.
        fail(c, "a texture that could not be read back");
        return none;
    }
    c.list.textures.push_back(std::move(texture));
    return c.textures[name] = static_cast<std::uint32_t>(c.list.textures.size() - 1);
}

std::uint32_t samplerIndex(Capture& c, GLuint name) {
    // No sampler object is bound, so GL uses the texture's own filter and wrap parameters, which
    // readTexture stores with the texture.
    if (name == 0) {
        return none;
    }
    if (const auto known = c.samplers.find(name); known != c.samplers.end()) {
        return known->second;
    }
    auto parameter = [name](GLenum p) {
        GLint value = 0;
        glGetSamplerParameteriv(name, p, &value);
        return static_cast<std::uint32_t>(value);
    };
    auto real = [name](GLenum p) {
        GLfloat value = 0;
        glGetSamplerParameterfv(name, p, &value);
        return value;
    };
    Sampler s;
    s.minFilter = parameter(GL_TEXTURE_MIN_FILTER);
    s.magFilter = parameter(GL_TEXTURE_MAG_FILTER);
    s.wrapS = parameter(GL_TEXTURE_WRAP_S);
    s.wrapT = parameter(GL_TEXTURE_WRAP_T);
    s.wrapR = parameter(GL_TEXTURE_WRAP_R);
    s.minLod = real(GL_TEXTURE_MIN_LOD);
    s.maxLod = real(GL_TEXTURE_MAX_LOD);
    s.lodBias = real(GL_TEXTURE_LOD_BIAS);
    // 1 means no anisotropic filtering. The parameter may be queried only where the extension
    // exists; elsewhere GL would raise an error.
    s.maxAnisotropy = 1;
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        s.maxAnisotropy = real(GL_TEXTURE_MAX_ANISOTROPY_EXT);
    }
    c.list.samplers.push_back(s);
    return c.samplers[name] = static_cast<std::uint32_t>(c.list.samplers.size() - 1);
}

// The textures and samplers on the units the program's samplers read.
void noteUnits(Capture& c, std::uint32_t program, std::uint64_t uniformOffset, Command& draw) {
    const ProgramLocations& where = c.locations[program];
    draw.unitOffset = static_cast<std::uint32_t>(c.list.units.size());
    std::vector<std::uint32_t> seen;
    for (const std::uint32_t uniform : where.samplerUniforms) {
        const std::uint32_t unit = c.list.words[uniformOffset + where.firstWords[uniform]];
        // Two samplers set to the same unit give one entry. Units from uploadTextureUnit up are
        // left out; that unit is the one textureIndex itself binds on.
        if (unit >= uploadTextureUnit || std::find(seen.begin(), seen.end(), unit) != seen.end()) {
            continue;
        }
        seen.push_back(unit);
        const GLint activeUnit = integer(GL_ACTIVE_TEXTURE);
        glActiveTexture(GL_TEXTURE0 + unit);
        const GLuint texture = unsignedInteger(GL_TEXTURE_BINDING_2D);
        const GLuint sampler = unsignedInteger(GL_SAMPLER_BINDING);
        // The active unit is put back before textureIndex runs, which saves and switches it again
        // for its own read.
        glActiveTexture(static_cast<GLenum>(activeUnit));
        if (texture == 0) {
            continue; // nothing bound: the shader reads black
        }
        c.list.units.push_back({unit, textureIndex(c, texture), samplerIndex(c, sampler)});
    }
    draw.unitCount = static_cast<std::uint32_t>(c.list.units.size()) - draw.unitOffset;
}

// Vertex arrays, targets and fixed-function state

std::uint32_t layoutIndex(Capture& c) {
    VertexLayout layout;
    layout.elementBuffer = bufferIndex(c, unsignedInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    for (int i = 0; i < attributeCount; ++i) {
        auto attribute = [i](GLenum p) {
            GLint value = 0;
            glGetVertexAttribiv(static_cast<GLuint>(i), p, &value);
            return value;
        };
        VertexAttribute& a = layout.attributes[static_cast<std::size_t>(i)];
        a.enabled = attribute(GL_VERTEX_ATTRIB_ARRAY_ENABLED) != 0;
        // A disabled attribute keeps its default fields. Its leftover size, stride or pointer thus
        // cannot make two otherwise equal layouts compare as different.
        if (!a.enabled) {
            continue;
        }
        a.buffer =
            bufferIndex(c, static_cast<GLuint>(attribute(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)));
        a.size = attribute(GL_VERTEX_ATTRIB_ARRAY_SIZE);
        a.type = static_cast<std::uint32_t>(attribute(GL_VERTEX_ATTRIB_ARRAY_TYPE));
        a.normalized = attribute(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED) != 0;
        a.stride = attribute(GL_VERTEX_ATTRIB_ARRAY_STRIDE);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // With a buffer bound, GL's attribute pointer is really a byte offset into that buffer.
        // Without one it would be an address in the program's memory, which the list cannot hold,
        // so the check below fails the capture.
        a.offset = reinterpret_cast<std::uintptr_t>(pointer);
        if (a.buffer == none) {
            fail(c, "a vertex attribute read from client memory");
        }
    }
    return indexOf(c.list.layouts, layout);
}

// Leaves the renderbuffer bound; targetIndex saves the binding before its first call and restores
// it after the last.
GLint renderbufferParameter(GLuint renderbuffer, GLenum name) {
    GLint value = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}

// Returns 0 when nothing is attached or when the attachment is a texture, and targetIndex refuses
// both.
GLuint attachedRenderbuffer(GLenum attachment) {
    GLint type = 0, name = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_RENDERBUFFER) {
        return 0;
    }
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return static_cast<GLuint>(name);
}

// Describes the framebuffer being drawn to, remembered by its name so that the attachments are
// queried once. Two framebuffers with equal size, samples and formats share one target entry.
std::uint32_t targetIndex(Capture& c) {
    const GLuint framebuffer = unsignedInteger(GL_DRAW_FRAMEBUFFER_BINDING);
    if (const auto known = c.targets.find(framebuffer); known != c.targets.end()) {
        return known->second;
    }
    // Framebuffer 0, the window's own, has no renderbuffers to query, so both names stay 0 and the
    // draw is refused, as is one whose framebuffer lacks a colour or depth renderbuffer.
    const GLuint color = framebuffer ? attachedRenderbuffer(GL_COLOR_ATTACHMENT0) : 0;
    const GLuint depth = framebuffer ? attachedRenderbuffer(GL_DEPTH_ATTACHMENT) : 0;
    if (color == 0 || depth == 0) {
        fail(c, "a draw outside the back buffer");
        return none;
    }
    const GLint previous = integer(GL_RENDERBUFFER_BINDING);
    Target t;
    t.width = renderbufferParameter(color, GL_RENDERBUFFER_WIDTH);
    t.height = renderbufferParameter(color, GL_RENDERBUFFER_HEIGHT);
    t.samples = renderbufferParameter(color, GL_RENDERBUFFER_SAMPLES);
    t.colorFormat =
        static_cast<std::uint32_t>(renderbufferParameter(color, GL_RENDERBUFFER_INTERNAL_FORMAT));
    t.depthFormat =
        static_cast<std::uint32_t>(renderbufferParameter(depth, GL_RENDERBUFFER_INTERNAL_FORMAT));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
    return c.targets[framebuffer] = indexOf(c.list.targets, t);
}

bool enabled(GLenum capability) {
    return glIsEnabled(capability) == GL_TRUE;
}

// Asks GL for the whole fixed-function state at each draw and clear, then shares equal states. A
// field added to RasterState has to be filled here, or draws that differ only in it would all be
// stored with its default.
std::uint32_t stateIndex(Capture& c) {
    RasterState r;
    r.cull = enabled(GL_CULL_FACE);
    r.depthTest = enabled(GL_DEPTH_TEST);
    r.blend = enabled(GL_BLEND);
    r.scissorTest = enabled(GL_SCISSOR_TEST);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    r.depthMask = mask == GL_TRUE;
    r.cullFace = unsignedInteger(GL_CULL_FACE_MODE);
    r.frontFace = unsignedInteger(GL_FRONT_FACE);
    r.depthFunc = unsignedInteger(GL_DEPTH_FUNC);
    r.blendFunc = {unsignedInteger(GL_BLEND_SRC_RGB), unsignedInteger(GL_BLEND_DST_RGB),
                   unsignedInteger(GL_BLEND_SRC_ALPHA), unsignedInteger(GL_BLEND_DST_ALPHA)};
    r.blendEquation = {unsignedInteger(GL_BLEND_EQUATION_RGB),
                       unsignedInteger(GL_BLEND_EQUATION_ALPHA)};
    GLboolean colorMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    for (int i = 0; i < 4; ++i) {
        r.colorMask[static_cast<std::size_t>(i)] = colorMask[i] == GL_TRUE;
    }
    glGetIntegerv(GL_SCISSOR_BOX, r.scissorBox.data());
    glGetIntegerv(GL_VIEWPORT, r.viewport.data());
    return indexOf(c.list.states, r);
}

// What the context was given once, at its start: the clip convention.
void noteContext(Capture& c) {
    if (c.sawFirstDraw) {
        return;
    }
    c.sawFirstDraw = true;
    // The clip queries exist from OpenGL 4.5 or with the extension. Without either, the list keeps
    // the clip values it was created with.
    if (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) {
        c.list.clipOrigin = unsignedInteger(GL_CLIP_ORIGIN);
        c.list.clipDepthMode = unsignedInteger(GL_CLIP_DEPTH_MODE);
    }
}

// Completes a command that already has its mode, range and index type. The program comes first
// because the uniforms and units are looked up through its index.
void noteDraw(Command draw) {
    Capture& c = *capture;
    noteContext(c);
    const GLuint program = unsignedInteger(GL_CURRENT_PROGRAM);
    draw.program = program ? programIndex(c, program) : none;
    if (draw.program == none) {
        fail(c, "a draw without a program");
        return;
    }
    draw.target = targetIndex(c);
    draw.state = stateIndex(c);
    draw.layout = layoutIndex(c);
    draw.uniformOffset = noteUniforms(c, program, draw.program);
    noteUnits(c, draw.program, draw.uniformOffset, draw);
    // The steps above may each have recorded a failure. From the first one on no draw or clear is
    // added, and SaveDrawCapture reports the reason instead of saving.
    if (c.failure.empty()) {
        c.list.commands.push_back(draw);
    }
}

} // namespace

// Replaces any earlier capture, so its list, remembered names and failure are dropped together.
void StartDrawCapture() {
    capture = std::make_unique<Capture>();
}

bool SaveDrawCapture(const char* path, std::string* error) {
    if (capture == nullptr || frameCount(capture->list) == 0) {
        *error = "no frame was captured";
        return false;
    }
    if (!capture->failure.empty()) {
        *error = "the run drew what a draw list cannot hold: " + capture->failure;
        return false;
    }
    return saveDrawList(capture->list, path, error);
}

void captureArrayDraw(GLenum mode, GLint first, GLsizei count) {
    if (capture == nullptr) {
        return;
    }
    Command draw;
    draw.kind = CommandKind::Draw;
    draw.mode = mode;
    // For an array draw this is the number of the first vertex; captureIndexedDraw stores a byte
    // offset into the element buffer in the same field.
    draw.first = static_cast<std::uint64_t>(first);
    draw.count = count;
    noteDraw(draw);
}

void captureIndexedDraw(GLenum mode, GLsizei count, GLenum type, std::size_t firstByte) {
    if (capture == nullptr) {
        return;
    }
    Command draw;
    draw.kind = CommandKind::Draw;
    draw.mode = mode;
    draw.indexed = true;
    draw.indexType = type;
    draw.first = firstByte;
    draw.count = count;
    noteDraw(draw);
}

void captureClear(GLbitfield mask) {
    if (capture == nullptr) {
        return;
    }
    Capture& c = *capture;
    Command clear;
    clear.kind = CommandKind::Clear;
    clear.clearMask = mask;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.clearColor.data());
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clear.clearDepth);
    clear.clearStencil = integer(GL_STENCIL_CLEAR_VALUE);
    clear.target = targetIndex(c);
    // The state is noted for clears too, because GL's scissor box and its colour and depth write
    // masks limit what a clear changes.
    clear.state = stateIndex(c);
    if (c.failure.empty()) {
        c.list.commands.push_back(clear);
    }
}

void captureBufferWrite(GLuint buffer, std::size_t offset, const void* data, std::size_t bytes) {
    if (capture == nullptr) {
        return;
    }
    Capture& c = *capture;
    const auto known = c.buffers.find(buffer);
    if (known == c.buffers.end()) {
        return; // read whole at its first draw
    }
    Command write;
    write.kind = CommandKind::BufferWrite;
    write.buffer = known->second;
    write.writeOffset = offset;
    // Taken before the bytes are appended, so it points at this write's data. If the pool holds
    // 100 bytes and 24 are written, this command gets offset 100 and the next one 124.
    write.dataOffset = c.list.bytes.size();
    write.dataBytes = bytes;
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The data is copied, so the caller's memory need not outlive the call.
    c.list.bytes.insert(c.list.bytes.end(), p, p + bytes);
    c.list.commands.push_back(write);
}

void capturePresent(int width, int height) {
    if (capture == nullptr) {
        return;
    }
    Capture& c = *capture;
    // The window size in the list is that of the first present; later sizes are kept only in their
    // own commands.
    if (c.list.windowWidth == 0) {
        c.list.windowWidth = width;
        c.list.windowHeight = height;
    }
    Command present;
    present.kind = CommandKind::Present;
    present.width = width;
    present.height = height;
    // Added even after a failure, unlike draws and clears; SaveDrawCapture refuses such a list
    // anyway.
    c.list.commands.push_back(present);
}

// Forgetting the index makes the next draw read the texture again into a new entry. If it was
// entry 2 and the list holds five textures, later draws use entry 5 while earlier commands still
// refer to the old image in 2.
void captureTextureChanged(GLuint texture) {
    if (capture != nullptr) {
        capture->textures.erase(texture);
    }
}

// Must hear of every deletion of the kinds handled below. Otherwise a new object that got the same
// name would be taken for the old one and never read.
void captureDeletedNames(GlObjectKind kind, const GLuint* names, int count) {
    if (capture == nullptr) {
        return;
    }
    Capture& c = *capture;
    for (int i = 0; i < count; ++i) {
        switch (kind) {
        case GlObjectKind::Buffer:
            c.buffers.erase(names[i]);
            break;
        case GlObjectKind::Texture:
            c.textures.erase(names[i]);
            break;
        case GlObjectKind::Sampler:
            c.samplers.erase(names[i]);
            break;
        case GlObjectKind::Framebuffer:
            c.targets.erase(names[i]);
            break;
        case GlObjectKind::Program:
            c.programs.erase(names[i]);
            break;
        default:
            break;
        }
    }
}
