// The plain-OpenGL loop (platform/plain_gl.h): the draw list's objects made
// once, then per frame the listed clears, buffer writes and draws with plain
// GL calls, the state set only where it differs from the previous draw's.
#include "platform/plain_gl.h"

#include "platform/draw_list/draw_list.h"
#include "platform/image/png_file.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace draw_list;

// The two resolve names stay 0 for a target with no samples; its framebuffer can then be read
// directly.
struct PlainGlFramebuffer {
    GLuint framebuffer = 0, color = 0, depth = 0;
    GLuint resolveFramebuffer = 0, resolveColor = 0; // single-sampled copy
};

// The vectors of GL names run parallel to the vectors of the list: commands carry indices, and
// index i of a list vector is index i here. Objects must therefore be made in list order, with
// none skipped.
struct PlainGlLoop {
    DrawList list;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::vector<GLuint> programs, textures, samplers, buffers, vertexArrays;
    std::vector<std::vector<GLint>> uniformLocations; // by program, by uniform
    std::vector<PlainGlFramebuffer> targets;
    // Holds one entry more than there are frames, so that frame i ends where entry i + 1 begins.
    std::vector<std::size_t> frameStarts; // first command of each frame
    // What the loop set last.
    GLuint program = ~0u, vertexArray = ~0u, framebuffer = ~0u, activeUnit = ~0u;
    // Zero is what a new context has bound on its units. The names above start at ~0u instead,
    // which matches no object, so the first use of each is sent to GL.
    std::array<GLuint, attributeCount> unitTextures{}, unitSamplers{};
    // While this is none, the next applyState sends the whole state whatever its index.
    std::uint32_t state = none;
    std::uint32_t lastTarget = none; // the frame's image is here
};

namespace {

// Returns false so that a caller can report and leave in one return statement.
bool failWith(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

// Needs the list loaded already, since the window size and the clip convention come from it. The
// GL attributes have to be set before the window and context are created to have an effect on
// them.
bool openWindow(PlainGlLoop& loop, std::string* error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return failWith(error, std::string("no display: ") + SDL_GetError());
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // The program asks for a robust context; so does this loop, so that both
    // run on the same driver paths.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    loop.window = SDL_CreateWindow("Vantorel plain OpenGL loop", SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, loop.list.windowWidth,
                                   loop.list.windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (loop.window == nullptr) {
        return failWith(error, std::string("no window: ") + SDL_GetError());
    }
    loop.context = SDL_GL_CreateContext(loop.window);
    // A driver may refuse a robust context, so the second try drops the flag and the reset
    // notification but keeps version 3.3 core.
    if (loop.context == nullptr) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                            SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
        loop.context = SDL_GL_CreateContext(loop.window);
    }
    // epoxy_gl_version gives ten times the major version plus the minor, so 3.3 reads 33 and 4.6
    // reads 46. It asks the current context, hence the null test in front of it.
    if (loop.context == nullptr || epoxy_gl_version() < 33) {
        return failWith(error, "no OpenGL 3.3 core context");
    }
    // Swaps do not wait for the display's refresh, which would otherwise cap the measured frame
    // rate.
    SDL_GL_SetSwapInterval(0);
    // Rows are tightly packed in the list. With GL's default alignment of 4, a row of three RGB
    // byte pixels would be read as 12 bytes instead of 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Zero leaves GL's default convention alone, so such a list does not need glClipControl, which
    // is not part of OpenGL 3.3.
    if (loop.list.clipOrigin != 0) {
        glClipControl(static_cast<GLenum>(loop.list.clipOrigin),
                      static_cast<GLenum>(loop.list.clipDepthMode));
    }
    return true;
}

// Returns 0 on failure, which is never the name of a shader object.
GLuint compileShader(const Shader& shader, std::string* error) {
    const GLuint name = glCreateShader(static_cast<GLenum>(shader.stage));
    const char* text = shader.source.c_str();
    glShaderSource(name, 1, &text, nullptr);
    glCompileShader(name);
    GLint ok = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(name);
        *error = "a shader of the list does not compile";
        return 0;
    }
    return name;
}

bool makeProgram(PlainGlLoop& loop, const Program& p, std::string* error) {
    const GLuint program = glCreateProgram();
    // Stored before anything can fail; after a failure the name goes away with the context.
    loop.programs.push_back(program);
    for (const Shader& shader : p.shaders) {
        const GLuint name = compileShader(shader, error);
        if (name == 0) {
            return false;
        }
        glAttachShader(program, name);
        glDeleteShader(name); // goes with the program
    }
    // Attribute locations take effect only at the next link, so they must be bound before
    // glLinkProgram. They tie each shader input to the index that makeVertexArray fills.
    for (const Attribute& a : p.attributes) {
        glBindAttribLocation(program, static_cast<GLuint>(a.location), a.name.c_str());
    }
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        return failWith(error, "a program of the list does not link");
    }
    // A uniform that the linked program does not use gets location -1. It is kept, so that the
    // positions still match p.uniforms and setUniforms can step over its words.
    std::vector<GLint>& locations = loop.uniformLocations.emplace_back();
    for (const Uniform& u : p.uniforms) {
        locations.push_back(glGetUniformLocation(program, u.name.c_str()));
    }
    return true;
}

void makeTexture(PlainGlLoop& loop, const Texture& t) {
    GLuint name = 0;
    glGenTextures(1, &name);
    loop.textures.push_back(name);
    glBindTexture(GL_TEXTURE_2D, name);
    const auto levels = static_cast<GLint>(t.levels.size());
    // Limits the texture to the levels supplied; without the upper limit a mipmapping filter would
    // expect the chain down to 1x1 and find the texture incomplete. Three levels from base level 2
    // give the range 2 to 4.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, t.baseLevel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.baseLevel + levels - 1);
    for (GLint i = 0; i < levels; ++i) {
        const TextureLevel& l = t.levels[static_cast<std::size_t>(i)];
        if (t.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, t.baseLevel + i, t.internalFormat, l.width,
                                   l.height, 0, static_cast<GLsizei>(l.data.size()), l.data.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, t.baseLevel + i, static_cast<GLint>(t.internalFormat),
                         l.width, l.height, 0, t.format, t.type, l.data.data());
        }
    }
    // These filters and wraps count only while no sampler object is bound to the unit, because a
    // sampler overrides them. The swizzle belongs to the texture and applies in both cases.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(t.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(t.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(t.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(t.wrapT));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, t.swizzle.data());
}

void makeSampler(PlainGlLoop& loop, const Sampler& s) {
    GLuint name = 0;
    glGenSamplers(1, &name);
    loop.samplers.push_back(name);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(s.minFilter));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(s.magFilter));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(s.wrapS));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(s.wrapT));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, static_cast<GLint>(s.wrapR));
    glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, s.minLod);
    glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, s.maxLod);
    glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, s.lodBias);
    // Without the extension this parameter raises a GL error, which the check at the end of
    // makeObjects would report as a failure to make the objects.
    if (s.maxAnisotropy > 1 && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY_EXT, s.maxAnisotropy);
    }
}

// Looks through the commands of all frames first, so that a buffer written during play gets the
// dynamic usage hint and the others the static one. The size is fixed here by the initial
// contents; later writes replace bytes inside it and cannot enlarge it.
void makeBuffers(PlainGlLoop& loop) {
    std::vector<bool> written(loop.list.buffers.size(), false);
    for (const Command& c : loop.list.commands) {
        if (c.kind == CommandKind::BufferWrite) {
            written[c.buffer] = true;
        }
    }
    for (std::size_t i = 0; i < loop.list.buffers.size(); ++i) {
        const Buffer& b = loop.list.buffers[i];
        GLuint name = 0;
        glGenBuffers(1, &name);
        loop.buffers.push_back(name);
        // Index buffers are filled through this target too. A buffer is not tied to the target it
        // was filled through, and the element target would need a vertex array bound in a core
        // context.
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.data.size()), b.data.data(),
                     written[i] ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
}

// Requires makeBuffers to have run, as the layout refers to buffers by index.
void makeVertexArray(PlainGlLoop& loop, const VertexLayout& layout) {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    loop.vertexArrays.push_back(name);
    glBindVertexArray(name);
    for (int i = 0; i < attributeCount; ++i) {
        const VertexAttribute& a = layout.attributes[static_cast<std::size_t>(i)];
        if (!a.enabled) {
            continue;
        }
        // glVertexAttribPointer records whichever buffer is bound here at the time of the call, so
        // the binding comes before each pointer. The pointer argument is then a byte offset into
        // that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, loop.buffers[a.buffer]);
        glVertexAttribPointer(static_cast<GLuint>(i), a.size, a.type,
                              a.normalized ? GL_TRUE : GL_FALSE, a.stride,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a.offset)));
        glEnableVertexAttribArray(static_cast<GLuint>(i));
    }
    if (layout.elementBuffer != none) {
        // The element buffer binding is part of the vertex array, so it has to be made while the
        // array is bound. Unbinding the array afterwards keeps later bindings from changing it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, loop.buffers[layout.elementBuffer]);
    }
    glBindVertexArray(0);
}

// With samples at 0 this makes ordinary single-sampled storage, which is how the resolve image is
// made.
GLuint makeRenderbuffer(GLenum format, const Target& t, GLint samples) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, t.width, t.height);
    return name;
}

bool makeTarget(PlainGlLoop& loop, const Target& t, std::string* error) {
    PlainGlFramebuffer& f = loop.targets.emplace_back();
    f.color = makeRenderbuffer(t.colorFormat, t, t.samples);
    f.depth = makeRenderbuffer(t.depthFormat, t, t.samples);
    glGenFramebuffers(1, &f.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f.color);
    // A format with stencil bits goes to the combined attachment point so that both parts are
    // usable; a depth-only format there would leave the framebuffer incomplete.
    const bool stencil =
        t.depthFormat == GL_DEPTH24_STENCIL8 || t.depthFormat == GL_DEPTH32F_STENCIL8;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, f.depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Multisampled pixels cannot be read with glReadPixels, so such a target gets a single-sampled
    // colour copy of the same size and format. Depth is not needed in it.
    if (t.samples > 0) {
        f.resolveColor = makeRenderbuffer(t.colorFormat, t, 0);
        glGenFramebuffers(1, &f.resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, f.resolveFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  f.resolveColor);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete || failWith(error, "the list's back buffer cannot be made here");
}

bool makeObjects(PlainGlLoop& loop, std::string* error) {
    for (const Program& p : loop.list.programs) {
        if (!makeProgram(loop, p, error)) {
            return false;
        }
    }
    for (const Texture& t : loop.list.textures) {
        makeTexture(loop, t);
    }
    for (const Sampler& s : loop.list.samplers) {
        makeSampler(loop, s);
    }
    // Buffers come before the layouts, because each vertex array captures buffer names.
    makeBuffers(loop);
    for (const VertexLayout& layout : loop.list.layouts) {
        makeVertexArray(loop, layout);
    }
    for (const Target& t : loop.list.targets) {
        if (!makeTarget(loop, t, error)) {
            return false;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL keeps an error until it is asked for, so this one check covers the calls made since the
    // context was created, including the texture and buffer uploads that are not tested one by
    // one.
    return glGetError() == GL_NO_ERROR || failWith(error, "making the list's objects failed");
}

// Each Present closes a frame. Clear, Draw, Present, Draw, Present gives the starts 0, 3, 5, which
// is two frames. Commands after the last Present belong to no frame and are not played.
void findFrames(PlainGlLoop& loop) {
    loop.frameStarts.push_back(0);
    for (std::size_t i = 0; i < loop.list.commands.size(); ++i) {
        if (loop.list.commands[i].kind == CommandKind::Present) {
            loop.frameStarts.push_back(i + 1);
        }
    }
}

// Frame-time state

void setEnabled(GLenum capability, bool on) {
    on ? glEnable(capability) : glDisable(capability);
}

// Compares indices, not contents: a new index sends every field, even those equal to the previous
// state's. Code that changes any of this state directly must set loop.state to none, as present
// does.
void applyState(PlainGlLoop& loop, std::uint32_t index) {
    if (loop.state == index) {
        return;
    }
    loop.state = index;
    const RasterState& r = loop.list.states[index];
    setEnabled(GL_CULL_FACE, r.cull);
    glCullFace(r.cullFace);
    glFrontFace(r.frontFace);
    setEnabled(GL_DEPTH_TEST, r.depthTest);
    glDepthFunc(r.depthFunc);
    glDepthMask(r.depthMask ? GL_TRUE : GL_FALSE);
    setEnabled(GL_BLEND, r.blend);
    glBlendFuncSeparate(r.blendFunc[0], r.blendFunc[1], r.blendFunc[2], r.blendFunc[3]);
    glBlendEquationSeparate(r.blendEquation[0], r.blendEquation[1]);
    glColorMask(r.colorMask[0], r.colorMask[1], r.colorMask[2], r.colorMask[3]);
    setEnabled(GL_SCISSOR_TEST, r.scissorTest);
    glScissor(r.scissorBox[0], r.scissorBox[1], r.scissorBox[2], r.scissorBox[3]);
    glViewport(r.viewport[0], r.viewport[1], r.viewport[2], r.viewport[3]);
}

void bindTarget(PlainGlLoop& loop, std::uint32_t target) {
    // Recorded even when the binding is skipped, since present and SavePlainGlFrame find the image
    // through it.
    loop.lastTarget = target;
    const GLuint framebuffer = loop.targets[target].framebuffer;
    if (loop.framebuffer != framebuffer) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        loop.framebuffer = framebuffer;
    }
}

// The values of a draw lie back to back in the list's words, in the order of the program's
// uniforms. With sizes of 4, 16 and 1 words they are read at offsets 0, 4 and 20 from
// uniformOffset. They are sent for every draw without comparing them with the previous ones, and
// the program must already be in use.
void setUniforms(PlainGlLoop& loop, const Command& draw) {
    const Program& p = loop.list.programs[draw.program];
    const std::vector<GLint>& locations = loop.uniformLocations[draw.program];
    const std::uint32_t* words = loop.list.words.data() + draw.uniformOffset;
    // The step is in the loop header so that it also runs on continue; a uniform without a
    // location must still move words past its values. It uses uniforms[i] before i goes up.
    for (std::size_t i = 0; i < p.uniforms.size(); words += p.uniforms[i].words, ++i) {
        const GLint at = locations[i];
        if (at < 0) {
            continue;
        }
        // The words hold the bit patterns of the values, so they are reinterpreted, not converted.
        const auto* f = reinterpret_cast<const GLfloat*>(words);
        switch (p.uniforms[i].type) {
        case GL_FLOAT:
            glUniform1fv(at, 1, f);
            break;
        case GL_FLOAT_VEC2:
            glUniform2fv(at, 1, f);
            break;
        case GL_FLOAT_VEC3:
            glUniform3fv(at, 1, f);
            break;
        case GL_FLOAT_VEC4:
            glUniform4fv(at, 1, f);
            break;
        case GL_FLOAT_MAT2:
            // GL_FALSE means no transposition: the words are already in the column order GL
            // expects.
            glUniformMatrix2fv(at, 1, GL_FALSE, f);
            break;
        case GL_FLOAT_MAT3:
            glUniformMatrix3fv(at, 1, GL_FALSE, f);
            break;
        case GL_FLOAT_MAT4:
            glUniformMatrix4fv(at, 1, GL_FALSE, f);
            break;
        default: // int, bool, sampler
            glUniform1iv(at, 1, reinterpret_cast<const GLint*>(words));
            break;
        }
    }
}

// Units the draw does not list keep what an earlier draw bound there. The unit number indexes the
// two caches, so it must be below attributeCount.
void bindUnits(PlainGlLoop& loop, const Command& draw) {
    for (std::uint32_t i = 0; i < draw.unitCount; ++i) {
        const TextureUnit& u = loop.list.units[draw.unitOffset + i];
        const GLuint texture = loop.textures[u.texture];
        // Sampler 0 unbinds any sampler object, which brings the texture's own filter and wrap
        // settings back into effect.
        const GLuint sampler = u.sampler == none ? 0 : loop.samplers[u.sampler];
        if (loop.unitTextures[u.unit] != texture) {
            // Only glBindTexture depends on the active unit; glBindSampler below takes the unit as
            // an argument.
            if (loop.activeUnit != u.unit) {
                glActiveTexture(GL_TEXTURE0 + u.unit);
                loop.activeUnit = u.unit;
            }
            glBindTexture(GL_TEXTURE_2D, texture);
            loop.unitTextures[u.unit] = texture;
        }
        if (loop.unitSamplers[u.unit] != sampler) {
            glBindSampler(u.unit, sampler);
            loop.unitSamplers[u.unit] = sampler;
        }
    }
}

// The program is made current before setUniforms because glUniform calls act on the current
// program. The vertex array must be bound before the draw call, since it supplies both the
// attributes and the index buffer.
void draw(PlainGlLoop& loop, const Command& c) {
    bindTarget(loop, c.target);
    applyState(loop, c.state);
    const GLuint program = loop.programs[c.program];
    if (loop.program != program) {
        glUseProgram(program);
        loop.program = program;
    }
    setUniforms(loop, c);
    bindUnits(loop, c);
    const GLuint vertexArray = loop.vertexArrays[c.layout];
    if (loop.vertexArray != vertexArray) {
        glBindVertexArray(vertexArray);
        loop.vertexArray = vertexArray;
    }
    // For an indexed draw first is a byte offset into the element buffer, otherwise the number of
    // the first vertex. Starting at the seventh 16-bit index therefore means first = 12.
    if (c.indexed) {
        glDrawElements(c.mode, c.count, c.indexType,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(c.first)));
    } else {
        glDrawArrays(c.mode, static_cast<GLint>(c.first), c.count);
    }
}

void clear(PlainGlLoop& loop, const Command& c) {
    bindTarget(loop, c.target);
    // glClear obeys the scissor box, the colour mask and the depth mask, so a clear needs its
    // recorded state just as a draw does.
    applyState(loop, c.state);
    glClearColor(c.clearColor[0], c.clearColor[1], c.clearColor[2], c.clearColor[3]);
    glClearDepth(c.clearDepth);
    glClearStencil(c.clearStencil);
    glClear(c.clearMask);
}

void writeBuffer(PlainGlLoop& loop, const Command& c) {
    // The copy target is not part of any vertex array, so a write between draws leaves the bound
    // array and its element buffer alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, loop.buffers[c.buffer]);
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(c.writeOffset),
                    static_cast<GLsizeiptr>(c.dataBytes), loop.list.bytes.data() + c.dataOffset);
}

// Binds the single-sampled image of the last target for reading.
void resolveLastTarget(PlainGlLoop& loop) {
    // The caller must have checked that lastTarget is not none.
    const Target& t = loop.list.targets[loop.lastTarget];
    const PlainGlFramebuffer& f = loop.targets[loop.lastTarget];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffer);
    if (t.samples > 0) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.resolveFramebuffer);
        // A blit from a multisampled framebuffer cannot scale, so the copy is made at the target's
        // own size and any scaling is left to present.
        glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, f.resolveFramebuffer);
    }
    // The draw binding may have moved to the resolve framebuffer; forgetting it makes the next
    // bindTarget bind again.
    loop.framebuffer = ~0u;
}

// The image into the window: one resolving blit when the sizes match, as the
// program does, through the single-sampled copy when they do not.
void present(PlainGlLoop& loop) {
    if (loop.lastTarget != none) {
        const Target& t = loop.list.targets[loop.lastTarget];
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(loop.window, &width, &height);
        // The window can differ from the recorded size, for instance after the window system has
        // resized it. Only equal sizes allow the direct blit from a multisampled image.
        const bool sameSize = width == t.width && height == t.height;
        if (sameSize) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, loop.targets[loop.lastTarget].framebuffer);
        } else {
            resolveLastTarget(loop);
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        loop.framebuffer = 0;
        // The blit obeys the scissor test.
        glDisable(GL_SCISSOR_TEST);
        // The scissor test no longer matches the cached state, so the next clear or draw must send
        // its state in full, even if its index is the same as before.
        loop.state = none;
        glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          sameSize ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(loop.window);
    // Keeps the window responsive to the system, and emptying the queue stops unread events from
    // piling up over a long run.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

} // namespace

// Each step needs the one before it, and the first failure skips the rest. What was made up to
// then is released by ClosePlainGlLoop, which accepts a loop without a window or context. On
// success the caller owns the loop and must close it.
PlainGlLoop* OpenPlainGlLoop(const char* drawListPath, std::string* error) {
    auto* loop = new PlainGlLoop;
    if (!loadDrawList(drawListPath, &loop->list, error) || !openWindow(*loop, error) ||
        !makeObjects(*loop, error)) {
        ClosePlainGlLoop(loop);
        return nullptr;
    }
    findFrames(*loop);
    return loop;
}

int PlainGlFrameCount(const PlainGlLoop& loop) {
    // The last entry of frameStarts is an end, not a start: 0, 3, 5 stands for two frames.
    return static_cast<int>(loop.frameStarts.size()) - 1;
}

// A frame outside the range is ignored. Buffer writes stay in effect from frame to frame and are
// not undone, so a frame played out of order draws with whatever contents the frames played before
// it left.
void DrawPlainGlFrame(PlainGlLoop& loop, int frame) {
    if (frame < 0 || frame >= PlainGlFrameCount(loop)) {
        return;
    }
    const auto first = loop.frameStarts[static_cast<std::size_t>(frame)];
    const auto end = loop.frameStarts[static_cast<std::size_t>(frame) + 1];
    for (std::size_t i = first; i < end; ++i) {
        const Command& c = loop.list.commands[i];
        switch (c.kind) {
        case CommandKind::Clear:
            clear(loop, c);
            break;
        case CommandKind::Draw:
            draw(loop, c);
            break;
        case CommandKind::BufferWrite:
            writeBuffer(loop, c);
            break;
        case CommandKind::Present:
            present(loop);
            break;
        }
    }
}

bool SavePlainGlFrame(PlainGlLoop& loop, const char* path, std::string* error) {
    if (loop.lastTarget == none) {
        return failWith(error, "no frame was drawn");
    }
    const Target& t = loop.list.targets[loop.lastTarget];
    // Leaves the single-sampled image bound for reading, as glReadPixels below needs. The target
    // is read, not the window, so the picture has the recorded size and does not depend on the
    // swap.
    resolveLastTarget(loop);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(t.width) *
                                   static_cast<std::size_t>(t.height) * 4);
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run from the bottom; a picture's from the top.
    const std::size_t row = static_cast<std::size_t>(t.width) * 4;
    std::vector<std::uint8_t> picture(rgba.size());
    for (int y = 0; y < t.height; ++y) {
        // With a height of 3, picture rows 0, 1, 2 are taken from rows 2, 1, 0.
        std::memcpy(&picture[static_cast<std::size_t>(y) * row],
                    &rgba[static_cast<std::size_t>(t.height - 1 - y) * row], row);
    }
    std::string why;
    if (!writeOpaquePng(path, t.width, t.height, picture, &why)) {
        return failWith(error, std::string("cannot write ") + path + ": " + why);
    }
    return true;
}

// Deleting the context frees the programs, textures, buffers and framebuffers made in it, so they
// are not deleted one by one. It goes before the window it was created for. SDL_Quit then shuts
// down SDL for the whole process, so no other user of SDL may still be running.
void ClosePlainGlLoop(PlainGlLoop* loop) {
    if (loop == nullptr) {
        return;
    }
    if (loop->context != nullptr) {
        SDL_GL_DeleteContext(loop->context);
    }
    if (loop->window != nullptr) {
        SDL_DestroyWindow(loop->window);
    }
    SDL_Quit();
    delete loop;
}
