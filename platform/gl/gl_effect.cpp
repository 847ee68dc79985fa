// ID3DXEffect on OpenGL: one program per pass, parameters kept on the CPU and
// sent to the pass's program at BeginPass and CommitChanges, one sampler
// object and texture unit per texture parameter.
#include "platform/d3dx9.h"
#include "platform/effect/effect_file.h"
#include "platform/file/regular_file.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_target.h"
#include "platform/sdl/content_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

// The CPU copy of one parameter, which outlives any GL context. Sixteen floats hold the largest
// type, a 4x4 matrix of 64 bytes; smaller types use the front of the array. A stamp of 0 means the
// value was never set, and it is then never sent: the zeros here match what GL gives every uniform
// after linking.
struct ParameterValue {
    std::array<float, 16> values{};
    IDirect3DTexture9* texture = nullptr; // held with a reference
    std::uint64_t changed = 0;            // stamp of the last change
};

// One linked pass. Each pass has its own stamp because uniforms belong to a program: a value sent
// while one pass was current must still be sent to the others when they begin.
struct PassProgram {
    GLuint program = 0;
    std::vector<GLint> locations; // per parameter, -1 where the program does not read it
    std::uint64_t uploaded = 0;   // stamp up to which values are in the program
};

struct CompileResult {
    std::string errors;
};

// Maps a filter to texel filtering within a mip level and selection between levels. Linear still
// snaps to the nearest level, and only the last two blend between levels. Anisotropic shares
// Trilinear's value here because makeSamplers sets the anisotropy itself as a separate parameter.
GLenum glFilterMin(SamplerFilter f) {
    switch (f) {
    case SamplerFilter::Point:
        return GL_NEAREST_MIPMAP_NEAREST;
    case SamplerFilter::Linear:
        return GL_LINEAR_MIPMAP_NEAREST;
    case SamplerFilter::Trilinear:
    case SamplerFilter::Anisotropic:
        return GL_LINEAR_MIPMAP_LINEAR;
    }
    return GL_LINEAR_MIPMAP_LINEAR;
}

GLenum glWrap(SamplerAddress a) {
    switch (a) {
    case SamplerAddress::Wrap:
        return GL_REPEAT;
    case SamplerAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    case SamplerAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    }
    return GL_REPEAT;
}

// Translates a pass's parsed states into the device's raster state. A cull mode that is neither
// winding turns culling off, and GlBlend::Text is never produced from an effect pass.
GlRasterState rasterOf(const EffectPass& pass) {
    GlRasterState s;
    s.cullWinding = pass.cull == EffectCull::CounterClockwise ? GL_CCW
                    : pass.cull == EffectCull::Clockwise      ? GL_CW
                                                              : GL_NONE;
    s.depthTest = pass.depthTest;
    s.depthWrite = pass.depthWrite;
    s.blend = pass.blend == EffectBlend::Alpha      ? GlBlend::Alpha
              : pass.blend == EffectBlend::Additive ? GlBlend::Additive
                                                    : GlBlend::None;
    s.sampleShading = pass.sampleShading;
    return s;
}

// GL's reported length counts the terminating zero while the written count does not, so the string
// is trimmed to the written count. An object without a log reports length 0; the one-character
// minimum keeps the buffer non-empty, and the result is then an empty string.
std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    program ? glGetProgramInfoLog(object, length, &written, log.data())
            : glGetShaderInfoLog(object, length, &written, log.data());
    log.resize(static_cast<std::size_t>(std::max(written, 0)));
    return log;
}

// An effect moves through build, Begin, BeginPass, draws, EndPass and End. Setters only change the
// CPU copy and may be called at any time; GL sees the new values at the next BeginPass or
// CommitChanges.
class GlEffect final : public ID3DXEffect {
  public:
    // The parameter count is read from the member file_, since the argument has been moved from by
    // then; this relies on file_ being declared before values_. The effect holds a reference on
    // the device so that the device and its managed list outlive link_. No GL work happens here:
    // build must follow.
    GlEffect(GlDevice& device, std::string path, EffectFile file)
        : device_(device), path_(std::move(path)), file_(std::move(file)),
          values_(file_.parameters.size()) {
        interfaceOf(device_)->AddRef();
        link_.restore = &GlEffect::restore;
        link_.owner = this;
        registerManaged(device_, link_);
    }
    // The order matters: the link leaves the managed list first so no restore can reach a dying
    // object, and the device's reference goes last because deleting the GL names still needs the
    // device.
    ~GlEffect() {
        unregisterManaged(device_, link_);
        destroyObjects();
        for (ParameterValue& v : values_) {
            if (v.texture) {
                v.texture->Release();
            }
        }
        interfaceOf(device_)->Release();
    }
    // The device's managed list holds the address of link_, and link_.owner points back at this
    // object, so a copy would share its names and textures without being registered.
    GlEffect(const GlEffect&) = delete;
    GlEffect& operator=(const GlEffect&) = delete;

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The count is kept in a local because the member is gone after delete this.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // Compiles and links every pass; false with "path(line): message" text.
    bool build(std::string* errors);

    D3DXHANDLE GetTechniqueByName(const char* name) override {
        const int index = name ? findTechnique(file_, name) : -1;
        // The handle is the technique's name inside file_, so it stays valid as long as the effect
        // does. SetTechnique looks its argument up as a name, which lets callers pass either this
        // handle or a plain string.
        return index < 0 ? nullptr : file_.techniques[static_cast<std::size_t>(index)].name.c_str();
    }

    HRESULT SetTechnique(D3DXHANDLE technique) override {
        const int index = technique ? findTechnique(file_, technique) : -1;
        // A change between Begin and End is refused: the pass count given out by Begin, and pass_
        // as an index, hold only for the technique that was current then.
        if (index < 0 || begun_) {
            return D3DERR_INVALIDCALL;
        }
        technique_ = index;
        return D3D_OK;
    }

    // Refused while the effect is marked lost or when its last build failed, so no pass can begin
    // without linked programs. The flags argument is ignored.
    HRESULT Begin(UINT* passCount, DWORD) override {
        if (passCount == nullptr || begun_ || lost_ || !built_) {
            return D3DERR_INVALIDCALL;
        }
        begun_ = true;
        *passCount = static_cast<UINT>(technique().passes.size());
        return D3D_OK;
    }

    HRESULT BeginPass(UINT pass) override {
        // Passes do not nest: EndPass must come before the next BeginPass. The context is checked
        // last, after the cheap tests, and nothing has changed if it is gone.
        if (!begun_ || pass_ >= 0 || pass >= technique().passes.size() || !makeCurrent(device_)) {
            return D3DERR_INVALIDCALL;
        }
        // Set before currentProgram is called, which uses pass_ as its index.
        pass_ = static_cast<int>(pass);
        PassProgram& program = currentProgram();
        useProgram(device_, program.program);
        applyRasterState(device_, rasterOf(technique().passes[pass]));
        upload(program);
        return D3D_OK;
    }

    HRESULT CommitChanges() override {
        if (pass_ < 0 || !makeCurrent(device_)) {
            return D3DERR_INVALIDCALL;
        }
        PassProgram& program = currentProgram();
        // Bound again because glUniform calls write to whichever program is bound, and a draw with
        // another program, such as the font's, may have come between.
        useProgram(device_, program.program);
        upload(program);
        return D3D_OK;
    }

    HRESULT EndPass() override {
        if (pass_ < 0) {
            return D3DERR_INVALIDCALL;
        }
        pass_ = -1;
        return D3D_OK;
    }

    HRESULT End() override {
        if (!begun_) {
            return D3DERR_INVALIDCALL;
        }
        // Also closes a pass that was left open, so the next Begin starts from a clean state.
        begun_ = false;
        pass_ = -1;
        return D3D_OK;
    }

    HRESULT SetMatrix(D3DXHANDLE name, const D3DXMATRIX* matrix) override {
        // The sixteen floats are taken in memory order from m11. They are sent without a
        // transpose, so each row of the D3DX matrix becomes a GLSL column, and M * v in a shader
        // gives what v * M gives in D3DX.
        return matrix ? store(name, EffectParameterType::Mat4, &matrix->m11, 64)
                      : D3DERR_INVALIDCALL;
    }

    HRESULT SetValue(D3DXHANDLE name, const void* data, UINT bytes) override {
        const int index = name ? findParameter(file_, name) : -1;
        if (index < 0 || data == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // Passing the parameter's own type makes store's type test succeed, so only the byte count
        // can be wrong: a Vec3 takes exactly 12 bytes. Sampler parameters are still refused there.
        return store(name, file_.parameters[static_cast<std::size_t>(index)].type, data, bytes);
    }

    HRESULT SetFloat(D3DXHANDLE name, float value) override {
        return store(name, EffectParameterType::Float, &value, 4);
    }

    HRESULT SetTexture(D3DXHANDLE name, IDirect3DTexture9* texture) override {
        const int index = name ? findParameter(file_, name) : -1;
        if (index < 0 || file_.parameters[static_cast<std::size_t>(index)].type !=
                             EffectParameterType::Sampler2D) {
            return D3DERR_INVALIDCALL;
        }
        // A texture without a GL name here is refused, since there would be nothing to bind. A
        // null texture is allowed and clears the parameter.
        if (texture != nullptr && glTextureName(texture) == 0) {
            return D3DERR_INVALIDCALL;
        }
        ParameterValue& v = values_[static_cast<std::size_t>(index)];
        // The new reference is taken before the old one is dropped. Setting the same texture again
        // would otherwise destroy it if the effect held the last reference.
        if (texture) {
            texture->AddRef();
        }
        if (v.texture) {
            v.texture->Release();
        }
        // No stamp is needed: upload rebinds every texture parameter each time, and the device's
        // shadow skips binds that change nothing.
        v.texture = texture;
        return D3D_OK;
    }

    // Only blocks Begin until OnResetDevice. The GL objects and textures are kept, because an
    // ordinary Reset keeps the context; a real context loss goes through restore instead.
    HRESULT OnLostDevice() override {
        lost_ = true;
        return D3D_OK;
    }

    HRESULT OnResetDevice() override {
        lost_ = false;
        return D3D_OK;
    }

  private:
    // Runs from Reset once the new context is current. The old names are zeroed, not deleted: they
    // died with their context, and the new one may already have given the same numbers to other
    // objects. Each fresh PassProgram starts at stamp 0, so every value ever set is sent again at
    // its next use. If the build fails, built_ stays false and Begin refuses.
    static void restore(GlManagedLink& link, GlDevice&) {
        auto* self = static_cast<GlEffect*>(link.owner);
        for (auto& passes : self->programs_) {
            for (PassProgram& p : passes) {
                p = PassProgram{};
            }
        }
        self->samplers_.assign(self->samplers_.size(), 0);
        std::string ignored;
        self->build(&ignored);
    }

    const EffectTechnique& technique() const {
        return file_.techniques[static_cast<std::size_t>(technique_)];
    }
    PassProgram& currentProgram() {
        return programs_[static_cast<std::size_t>(technique_)][static_cast<std::size_t>(pass_)];
    }

    // The one way into values_ for everything but textures. Type and size must both match exactly,
    // which also keeps the copy within the 64 bytes of storage.
    HRESULT store(D3DXHANDLE name, EffectParameterType type, const void* data, UINT bytes) {
        const int index = name ? findParameter(file_, name) : -1;
        if (index < 0) {
            return D3DERR_INVALIDCALL;
        }
        const EffectParameter& p = file_.parameters[static_cast<std::size_t>(index)];
        if (p.type != type || type == EffectParameterType::Sampler2D ||
            bytes != parameterBytes(type)) {
            return D3DERR_INVALIDCALL;
        }
        ParameterValue& v = values_[static_cast<std::size_t>(index)];
        std::memcpy(v.values.data(), data, bytes);
        // Stamps rise across the whole effect, so one number per program tells which values it
        // lacks. Storing an equal value still counts as a change.
        v.changed = ++stamp_;
        return D3D_OK;
    }

    // Sends changed values to the program and binds every texture parameter.
    void upload(PassProgram& program) {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const ParameterValue& v = values_[i];
            const GLint location = program.locations[i];
            const EffectParameterType type = file_.parameters[i].type;
            // Skips values the program already has or does not read. With values stamped 3 and 5
            // and a program uploaded up to 4, only the second is sent, and the program then stands
            // at 5. Samplers are left out because their unit numbers were fixed in link.
            if (type == EffectParameterType::Sampler2D || location < 0 ||
                v.changed <= program.uploaded) {
                continue;
            }
            const float* f = v.values.data();
            switch (type) {
            case EffectParameterType::Float:
                glUniform1fv(location, 1, f);
                break;
            case EffectParameterType::Vec2:
                glUniform2fv(location, 1, f);
                break;
            case EffectParameterType::Vec3:
                glUniform3fv(location, 1, f);
                break;
            case EffectParameterType::Vec4:
                glUniform4fv(location, 1, f);
                break;
            case EffectParameterType::Mat4:
                glUniformMatrix4fv(location, 1, GL_FALSE, f);
                break;
            case EffectParameterType::Sampler2D:
                break;
            }
        }
        program.uploaded = stamp_;
        // The sampler's index is also its texture unit, the same number link wrote into the
        // sampler uniform. A parameter with no texture binds name 0, which clears whatever an
        // earlier effect left on that unit.
        for (std::size_t s = 0; s < file_.samplers.size(); ++s) {
            const int index = samplerParameter_[s];
            bindTexture(device_, static_cast<GLuint>(s),
                        glTextureName(values_[static_cast<std::size_t>(index)].texture));
            bindSampler(device_, static_cast<GLuint>(s), samplers_[s]);
        }
    }

    GLuint compile(GLenum stage, const EffectPass& pass, std::string* errors);
    bool link(const EffectPass& pass, PassProgram& program, std::string* errors);
    void makeSamplers();
    void destroyObjects();

    GlManagedLink link_;
    ULONG references_ = 1;
    GlDevice& device_;
    std::string path_;
    EffectFile file_;
    std::vector<ParameterValue> values_;
    std::vector<std::vector<PassProgram>> programs_; // [technique][pass]
    std::vector<GLuint> samplers_;                   // per file_.samplers entry
    std::vector<int> samplerParameter_;              // its parameter index
    std::uint64_t stamp_ = 0;
    // The first technique is current until SetTechnique is called.
    int technique_ = 0;
    int pass_ = -1;
    bool begun_ = false;
    bool lost_ = false;
    bool built_ = false;
};

GLuint GlEffect::compile(GLenum stage, const EffectPass& pass, std::string* errors) {
    const bool vertex = stage == GL_VERTEX_SHADER;
    // The stage source depends on the context: without clip control the shader itself must remap
    // depth, and sample shading is requested only where it is available.
    const std::string source = sourceForContext(
        buildStageSource(file_, pass, vertex ? ShaderStage::Vertex : ShaderStage::Fragment,
                         {.remapDepth = !features(device_).clipControl,
                          .sampleShading = features(device_).sampleShading}));
    const GLuint shader = createGlShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        *errors += formatCompilerLog(path_, infoLog(shader, false), pass.line, file_.lineCount);
        // The log is read first, since it goes with the shader. Returning 0 tells link that this
        // stage failed.
        deleteGlNames(GlObjectKind::Shader, &shader, 1);
        return 0;
    }
    return shader;
}

bool GlEffect::link(const EffectPass& pass, PassProgram& result, std::string* errors) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, pass, errors);
    // The fragment stage is not compiled once the vertex stage has failed, so a pass reports the
    // errors of one stage at a time. The cleanup below also covers a vertex name of 0, which
    // deleteGlNames skips.
    const GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, pass, errors) : 0;
    if (fragment == 0) {
        deleteGlNames(GlObjectKind::Shader, &vertex, 1);
        return false;
    }
    const GLuint program = createGlProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations take effect only at link time, so inputs and the output are bound before
    // glLinkProgram. Using the device's fixed location per semantic lets one vertex layout serve
    // every effect program.
    for (const EffectVertexInput& input : file_.inputs) {
        glBindAttribLocation(program,
                             static_cast<GLuint>(attributeLocation(input.usage, input.usageIndex)),
                             input.name.c_str());
    }
    bindFragmentOutput(program, file_.outputName.c_str());
    glLinkProgram(program);
    const GLuint shaders[] = {vertex, fragment};
    // A shader attached to a program stays alive in GL until the program goes, so its name can be
    // given up here whether or not linking worked.
    deleteGlNames(GlObjectKind::Shader, shaders, 2);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        *errors += formatCompilerLog(path_, infoLog(program, true), pass.line, 0);
        deleteGlNames(GlObjectKind::Program, &program, 1);
        return false;
    }
    result.program = program;
    result.locations.resize(file_.parameters.size());
    // The sampler uniforms below are written to the bound program, so it must be current first.
    useProgram(device_, program);
    for (std::size_t i = 0; i < file_.parameters.size(); ++i) {
        // GL returns -1 for a uniform the linker dropped as unused; upload and the loop below pass
        // over it.
        result.locations[i] = glGetUniformLocation(program, file_.parameters[i].name.c_str());
    }
    for (std::size_t s = 0; s < file_.samplers.size(); ++s) {
        // Reads the location through samplerParameter_, which build must have filled before it
        // links any pass.
        const GLint location = result.locations[static_cast<std::size_t>(samplerParameter_[s])];
        if (location >= 0) {
            // Fixes sampler s to unit s for the program's lifetime.
            glUniform1i(location, static_cast<GLint>(s));
        }
    }
    useProgram(device_, 0); // draws need a pass begun
    return true;
}

// Sampler objects override the filter and wrap settings of the texture bound to the same unit, so
// one texture can be used with different states by different effects.
void GlEffect::makeSamplers() {
    const GlFeatures& f = features(device_);
    samplers_.assign(file_.samplers.size(), 0);
    for (std::size_t s = 0; s < file_.samplers.size(); ++s) {
        const SamplerStates& states = file_.samplers[s];
        const GLuint sampler = genGlName(GlObjectKind::Sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            static_cast<GLint>(glFilterMin(states.filter)));
        // Magnification has no mip levels to choose between, so every filter but Point becomes
        // plain linear.
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            states.filter == SamplerFilter::Point ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                            static_cast<GLint>(glWrap(states.addressU)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                            static_cast<GLint>(glWrap(states.addressV)));
        // The parameter exists only with the extension or GL 4.6. The request is capped at the
        // context's limit: 16 asked for with a limit of 8 gives 8. Other filters get 1, which
        // means none.
        if (f.anisotropy) {
            const float anisotropy =
                states.filter == SamplerFilter::Anisotropic
                    ? std::min(static_cast<float>(states.maxAnisotropy), f.maxAnisotropy)
                    : 1.0f;
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        }
        samplers_[s] = sampler;
    }
}

// Used for the first build and again by restore. built_ is cleared first and set only at the very
// end, so a failure at any step leaves the effect refusing Begin. Passes that did link before a
// failure stay in programs_ and are deleted by the destructor.
bool GlEffect::build(std::string* errors) {
    built_ = false;
    // This failure adds no message, so the caller may get an empty error text.
    if (!makeCurrent(device_)) {
        return false;
    }
    // Fifteen samplers fit, on units 0 to 14; a sixteenth would land on unit 15, where the device
    // binds textures to fill them.
    if (file_.samplers.size() > textureUnitCount) {
        *errors += path_ + "(1): more texture parameters than texture units\n";
        return false;
    }
    samplerParameter_.clear();
    for (const SamplerStates& s : file_.samplers) {
        samplerParameter_.push_back(findParameter(file_, s.parameter));
    }
    programs_.assign(file_.techniques.size(), {});
    bool ok = true;
    for (std::size_t t = 0; t < file_.techniques.size(); ++t) {
        programs_[t].resize(file_.techniques[t].passes.size());
        for (std::size_t p = 0; p < programs_[t].size(); ++p) {
            // link stands before ok so that it runs for every pass even after one has failed, and
            // the caller sees all passes' errors at once.
            ok = link(file_.techniques[t].passes[p], programs_[t][p], errors) && ok;
        }
    }
    if (!ok) {
        return false;
    }
    makeSamplers();
    built_ = true;
    return true;
}

void GlEffect::destroyObjects() {
    for (auto& passes : programs_) {
        for (PassProgram& p : passes) {
            deleteGlProgram(device_, p.program);
        }
    }
    for (GLuint s : samplers_) {
        deleteGlSampler(device_, s);
    }
    programs_.clear();
    samplers_.clear();
}

// Reads at most maxEffectFileBytes + 1 bytes, so an oversized file is refused by
// the parser; anything but a regular file is refused at once.
bool readText(const char* path, std::string* text) {
    std::vector<std::uint8_t> bytes;
    if (!readRegularFile(path, maxEffectFileBytes, OverLimit::ReadPrefix, bytes)) {
        return false;
    }
    text->assign(bytes.begin(), bytes.end());
    return true;
}

// Passes that share a stage function fail on it alike; each line is kept once,
// in the order it first came.
std::string withoutRepeatedLines(const std::string& text) {
    // The views point into text, not into kept, whose storage may move as it grows. Each line
    // includes its newline, so "a\nb\na\n" becomes "a\nb\n", while a last line without a newline
    // counts as different from the same words with one.
    std::string kept;
    std::vector<std::string_view> seen;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + start, end - start);
        if (std::find(seen.begin(), seen.end(), line) == seen.end()) {
            seen.push_back(line);
            kept.append(line);
        }
        start = end;
    }
    return kept;
}

// The extra byte copies the terminating zero, so the caller can read the buffer as a C string. An
// empty text still yields a one-byte buffer.
void giveErrors(const std::string& text, ID3DXBuffer** errors) {
    if (errors != nullptr) {
        *errors = createDataBuffer(text.c_str(), text.size() + 1);
    }
}

} // namespace

// Creates an effect in three steps: read, parse, build. Both outputs are cleared before anything
// can fail. A missing device, path or file gives D3DERR_INVALIDCALL with no error buffer, while a
// parse or build failure gives E_FAIL with the messages. On success the caller owns the single
// reference.
HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* path, const D3DXMACRO*,
                                  ID3DXInclude*, DWORD, ID3DXEffectPool*, ID3DXEffect** effect,
                                  ID3DXBuffer** errors) {
    if (errors) {
        *errors = nullptr;
    }
    if (effect == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    GlDevice* gl = glDeviceOf(device);
    if (gl == nullptr || path == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const std::string readFrom = content_files::resolve(path);
    std::string text;
    if (!readText(readFrom.c_str(), &text)) {
        // Both paths are passed on because the file actually opened may differ from the one asked
        // for. Later messages use the caller's path.
        content_files::reportUnreadable(path, readFrom);
        return D3DERR_INVALIDCALL;
    }
    EffectFile file;
    std::vector<EffectMessage> messages;
    if (!parseEffect(text, file, messages)) {
        giveErrors(formatMessages(path, messages), errors);
        return E_FAIL;
    }
    auto* result = new GlEffect(*gl, path, std::move(file));
    std::string buildErrors;
    if (!result->build(&buildErrors)) {
        // Drops the only reference, which runs the destructor: it unregisters the link and deletes
        // the programs that did link.
        result->Release();
        giveErrors(withoutRepeatedLines(buildErrors), errors);
        return E_FAIL;
    }
    *effect = result;
    return D3D_OK;
}
