// The fake ID3DXEffect: records every technique, pass and parameter call with
// its values, and checks that passes nest inside Begin and End.
#include "platform/fake/fake_object.h"

#include <cstring>
#include <list>

namespace fake {
namespace {

// Holds the calls of all effects in one list, in call order, so the records outlive the effects
// that made them.
std::vector<EffectParameterCall>& parameterCalls() {
    static std::vector<EffectParameterCall> calls;
    return calls;
}

class Effect final : public Object<ID3DXEffect> {
  public:
    // The registry keeps the address of lost_, not a copy, so the destructor must take it out
    // again before the memory goes; everyEffectAndFontLost() reads through that pointer.
    explicit Effect(std::string name) : Object(std::move(name)) { registerLossFlag(&lost_); }
    ~Effect() override {
        unregisterLossFlag(&lost_);
        if (begun_) {
            reportMisuse(name() + " released between Begin and End");
        }
    }

    // Asking twice for the same name yields the same handle, because handles_ is searched before a
    // new entry is added. Handles die with the effect.
    D3DXHANDLE GetTechniqueByName(const char* technique) override {
        record(name() + ".GetTechniqueByName(" + text(technique) + ")");
        if (technique == nullptr || !offers(technique)) {
            return nullptr;
        }
        // A handle of our own, distinct from the caller's string, as a real effect gives.
        for (const std::string& known : handles_) {
            if (known == technique) {
                return known.c_str();
            }
        }
        // A list never moves its nodes, so handles given out earlier stay valid as more are added.
        // A vector could relocate its strings on growth and leave them dangling.
        return handles_.emplace_back(technique).c_str();
    }
    // The handle is read as text, so a plain technique name works as well as a handle from
    // GetTechniqueByName. A failed call keeps the technique chosen before.
    HRESULT SetTechnique(D3DXHANDLE technique) override {
        bool known = technique != nullptr && offers(technique);
        HRESULT result = call("SetTechnique", text(technique), known ? D3D_OK : D3DERR_INVALIDCALL);
        if (SUCCEEDED(result)) {
            technique_ = technique;
        }
        return result;
    }
    // A call that fails, by script or through a null passes, leaves begun_ as it was, so no End is
    // owed for it. Misuse is reported but does not change the result.
    HRESULT Begin(UINT* passes, DWORD flags) override {
        HRESULT result = call("Begin", hex(flags));
        if (passes == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        if (SUCCEEDED(result)) {
            if (begun_) {
                reportMisuse(name() + " Begin inside Begin");
            }
            if (technique_.empty()) {
                reportMisuse(name() + " Begin without a technique");
            }
            begun_ = true;
            *passes = graphicsState().passCount;
        }
        return result;
    }
    // Valid passes run from 0 to passCount - 1: with the default passCount of 1, BeginPass(0) is
    // in place and BeginPass(1) is reported. After a failed call inPass_ is unchanged, so an
    // EndPass that follows it without an open pass is reported too.
    HRESULT BeginPass(UINT pass) override {
        HRESULT result = call("BeginPass", std::to_string(pass));
        if (SUCCEEDED(result)) {
            if (!begun_ || inPass_ || pass >= graphicsState().passCount) {
                reportMisuse(name() + " BeginPass(" + std::to_string(pass) + ") out of place");
            }
            inPass_ = true;
        }
        return result;
    }
    // The check comes before call(), so the misuse line stands ahead of the CommitChanges line in
    // the log; in Begin and BeginPass it follows the call's line.
    HRESULT CommitChanges() override {
        if (!inPass_) {
            reportMisuse(name() + " CommitChanges outside a pass");
        }
        return call("CommitChanges", "");
    }
    HRESULT EndPass() override {
        if (!inPass_) {
            reportMisuse(name() + " EndPass without BeginPass");
        }
        // The pass counts as closed even when the scripted result is a failure.
        inPass_ = false;
        return call("EndPass", "");
    }
    HRESULT End() override {
        if (!begun_ || inPass_) {
            reportMisuse(name() + " End out of place");
        }
        begun_ = false;
        // Clearing the pass here as well keeps one forgotten EndPass to a single report, instead
        // of making the next BeginPass look nested.
        inPass_ = false;
        return call("End", "");
    }
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override {
        // Reads the matrix as 16 consecutive floats starting at m11. A null matrix is logged and
        // recorded with no values, though the byte count stays 64.
        const float* values = matrix ? &matrix->m11 : nullptr;
        return setParameter("SetMatrix", parameter, values, matrix ? 16 : 0, 64, "");
    }
    HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) override {
        // Whole floats are kept and a remainder is dropped: 10 bytes give 2 floats, while the log
        // and the record still show 10. Copying with memcpy puts no alignment demand on the
        // caller's data.
        std::vector<float> values(bytes / sizeof(float));
        if (data != nullptr && !values.empty()) {
            std::memcpy(values.data(), data, values.size() * sizeof(float));
        }
        return setParameter("SetValue", parameter, values.data(), data ? values.size() : 0, bytes,
                            "");
    }
    HRESULT SetFloat(D3DXHANDLE parameter, float value) override {
        return setParameter("SetFloat", parameter, &value, 1, 4, "");
    }
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DTexture9* texture) override {
        return setParameter("SetTexture", parameter, nullptr, 0, 0, nameOf(texture));
    }
    // The flag is set whatever result is scripted: it notes that the effect was told, not that the
    // call succeeded.
    HRESULT OnLostDevice() override {
        lost_ = true;
        return call("OnLostDevice", "");
    }
    HRESULT OnResetDevice() override {
        HRESULT result = call("OnResetDevice", "");
        // After a failed OnResetDevice the effect still counts as lost.
        if (SUCCEEDED(result)) {
            lost_ = false;
        }
        return result;
    }

  private:
    // Every name is offered unless a test lists it in missingTechniques. The lookup builds a
    // std::string, so callers must rule out null first.
    static bool offers(const char* technique) {
        return graphicsState().missingTechniques.count(technique) == 0;
    }

    // Common path of the four setters: writes the log line, then stores the values unrounded for
    // effectParameterCalls(). The log alone would not do, since its floats are shortened by %g.
    HRESULT setParameter(const char* method, D3DXHANDLE parameter, const float* values,
                         std::size_t count, UINT bytes, const std::string& texture) {
        std::string arguments = text(parameter);
        if (std::string(method) == "SetTexture") {
            arguments += ", " + texture;
        } else {
            arguments += ", " + text(values, count);
        }
        if (std::string(method) == "SetValue") {
            arguments += ", " + std::to_string(bytes);
        }
        // A null parameter handle makes the normal result D3DERR_INVALIDCALL.
        HRESULT result = call(method, arguments, parameter ? D3D_OK : D3DERR_INVALIDCALL);
        EffectParameterCall recorded{name(), method, text(parameter), {}, bytes, texture};
        if (values != nullptr) {
            recorded.values.assign(values, values + count);
        }
        // Failed calls are recorded too, so an entry shows what was sent, not what was accepted.
        parameterCalls().push_back(std::move(recorded));
        return result;
    }

    std::list<std::string> handles_; // stable addresses for technique handles
    std::string technique_;
    bool begun_ = false;
    bool inPass_ = false;
    bool lost_ = false;
};

} // namespace

// Gives the live list, not a snapshot: a later setter call may reallocate it and invalidate
// references to its entries.
const std::vector<EffectParameterCall>& effectParameterCalls() {
    return parameterCalls();
}

// Lets a test drop the calls made so far while keeping the log, the scripts and the graphics
// state.
void clearEffectParameterCalls() {
    parameterCalls().clear();
}

void resetEffectRecords() {
    parameterCalls().clear();
}

} // namespace fake

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* path,
                                  const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                                  ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** compilationErrors) {
    // Logged before the arguments are checked, so rejected calls appear as well.
    fake::record(std::string("D3DXCreateEffectFromFileA(") + fake::text(path) + ", " +
                 (defines ? "defines" : "null") + ", " + (include ? "include" : "null") + ", " +
                 fake::hex(flags) + ", " + (pool ? "pool" : "null") + ", " +
                 (compilationErrors ? "errors" : "null") + ")");
    HRESULT result = fake::scriptedResult("", "D3DXCreateEffectFromFileA", D3D_OK);
    if (compilationErrors != nullptr) {
        *compilationErrors = nullptr;
    }
    if (device == nullptr || path == nullptr || effect == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    const fake::GraphicsState& state = fake::graphicsState();
    auto errors = state.effectErrors.find(path);
    auto warnings = state.effectWarnings.find(path);
    const std::string* message = nullptr;
    // Compiler errors come first, then a missing file, then warnings. The first two replace a
    // scripted result with E_FAIL; a missing file gives no message, and warnings leave the result
    // as scripted.
    if (errors != state.effectErrors.end()) {
        result = E_FAIL;
        message = &errors->second;
    } else if (state.missingFiles.count(path) != 0) {
        result = E_FAIL;
    } else if (warnings != state.effectWarnings.end()) {
        message = &warnings->second;
    }
    // The text is handed over only if the caller passed a place for it, and the caller then has to
    // release that buffer. The extra byte holds the terminating zero.
    if (message != nullptr && compilationErrors != nullptr) {
        unsigned char* bytes = nullptr;
        *compilationErrors = fake::newBuffer("errors", message->size() + 1, &bytes);
        std::memcpy(bytes, message->c_str(), message->size() + 1);
    }
    // The new effect starts with one reference, which belongs to the caller. Its log name is the
    // file stem, so "fx/water.fx" becomes "water".
    if (SUCCEEDED(result)) {
        *effect = new fake::Effect(fake::fileStem(path));
    }
    return result;
}
