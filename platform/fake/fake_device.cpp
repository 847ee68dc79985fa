// The fake Direct3D object, device, vertex buffers and vertex declarations.
#include "platform/fake/fake_object.h"
#include "platform/fake/fake_resources.h"

#include <cstring>

namespace fake {
namespace {

// The one copy of the last accepted present parameters, shared by Direct3D::CreateDevice,
// Device::Reset and the accessors at the end. A failed call leaves the previous values in place.
D3DPRESENT_PARAMETERS& presentRecord() {
    static D3DPRESENT_PARAMETERS parameters;
    return parameters;
}

// Formats a vertex layout for the log, the end marker included: a single float3 position gives
// "{0,0,2,0,0,0} {255,0,17,0,0,0}". A null array gives an empty string.
std::string elementsText(const D3DVERTEXELEMENT9* elements) {
    std::string joined;
    // The bound stops the walk through an array that lacks its end marker, though the array must
    // then hold at least MAX_FVF_DECL_SIZE elements.
    for (int i = 0; elements != nullptr && i < static_cast<int>(MAX_FVF_DECL_SIZE); ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        joined += (i == 0 ? "" : " ") + std::string("{") + std::to_string(e.Stream) + "," +
                  std::to_string(e.Offset) + "," + std::to_string(e.Type) + "," +
                  std::to_string(e.Method) + "," + std::to_string(e.Usage) + "," +
                  std::to_string(e.UsageIndex) + "}";
        if (e.Stream == 0xFF) {
            break;
        }
    }
    return joined;
}

// Tracks whether a scene is open and reports calls made in the wrong state. A misuse report does
// not by itself change the HRESULT that the method returns.
class Device final : public Object<IDirect3DDevice9> {
  public:
    Device() : Object("device") {}
    ~Device() override {
        if (inScene_) {
            reportMisuse("device released inside a scene");
        }
    }

    HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
        HRESULT result = call("GetDeviceCaps", "");
        // The caps are copied only on success, so a scripted failure leaves the caller's structure
        // as it was.
        if (SUCCEEDED(result) && caps != nullptr) {
            *caps = graphicsState().caps;
        }
        return result;
    }
    // The state's cooperative level is the result handed to call, so a test can imitate a lost
    // device by changing that one field.
    HRESULT TestCooperativeLevel() override {
        return call("TestCooperativeLevel", "", graphicsState().cooperativeLevel);
    }
    // Checks what Direct3D 9 demands before a reset: effects and fonts must have let go of their
    // device resources. The checks run before the result is known, so misuse is reported even when
    // the reset is scripted to fail. A null argument returns before them.
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override {
        if (parameters == nullptr) {
            return call("Reset", "null", D3DERR_INVALIDCALL);
        }
        if (!everyEffectAndFontLost()) {
            reportMisuse("Reset while an effect or the font still holds device state");
        }
        if (inScene_) {
            reportMisuse("Reset inside a scene");
        }
        HRESULT result = call("Reset", text(*parameters));
        // Only a successful reset updates the record, so lastPresentParameters keeps describing
        // the settings that were last accepted.
        if (SUCCEEDED(result)) {
            presentRecord() = *parameters;
        }
        return result;
    }
    // Rectangles are logged only as "rects" or "null", so their coordinates cannot be checked from
    // the log.
    HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override {
        return call("Clear", std::to_string(rectCount) + ", " + (rects ? "rects" : "null") + ", " +
                                 hex(flags) + ", " + hex(color) + ", " + text(z) + ", " +
                                 std::to_string(stencil));
    }
    HRESULT BeginScene() override {
        HRESULT result = call("BeginScene", "");
        // A failed BeginScene opens no scene. The flag keeps its value, and a following EndScene
        // is reported unless a scene was already open.
        if (SUCCEEDED(result)) {
            if (inScene_) {
                reportMisuse("BeginScene inside a scene");
            }
            inScene_ = true;
        }
        return result;
    }
    HRESULT EndScene() override {
        if (!inScene_) {
            reportMisuse("EndScene without BeginScene");
        }
        // Cleared before the result is known, so the scene counts as closed even when EndScene is
        // scripted to fail.
        inScene_ = false;
        return call("EndScene", "");
    }
    // The window and dirty region are logged as present or null, since pointer values would differ
    // from run to run and break comparisons of log lines.
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override {
        if (inScene_) {
            reportMisuse("Present inside a scene");
        }
        return call("Present", text(source) + ", " + text(dest) + ", " +
                                   (window ? "window" : "null") + ", " +
                                   (dirty ? "region" : "null"));
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override {
        HRESULT result = call("CreateVertexDeclaration", elementsText(elements));
        // The check follows the logged call, so a call with bad arguments still leaves a line.
        // D3DERR_INVALIDCALL is then returned whatever result call gave, and the out pointer is
        // not written.
        if (declaration == nullptr || elements == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *declaration = SUCCEEDED(result) ? newVertexDeclaration(elements) : nullptr;
        return result;
    }
    // Only the length reaches the new buffer. Usage, format, pool and sharing appear in the log
    // line and have no other effect here.
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override {
        HRESULT result = call("CreateVertexBuffer",
                              std::to_string(length) + ", " + hex(usage) + ", " + hex(fvf) + ", " +
                                  std::to_string(pool) + ", " + (shared ? "shared" : "null"));
        if (buffer == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *buffer = SUCCEEDED(result) ? newVertexBuffer(length) : nullptr;
        return result;
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override {
        return call("SetVertexDeclaration", nameOf(declaration));
    }
    // Objects are logged by name through nameOf, so a test can tell which buffer was bound. No
    // binding is stored in the device.
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                            UINT stride) override {
        return call("SetStreamSource", std::to_string(stream) + ", " + nameOf(buffer) + ", " +
                                           std::to_string(offset) + ", " + std::to_string(stride));
    }
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override {
        return call("SetTexture", std::to_string(stage) + ", " + nameOf(texture));
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
        // Drawing outside a scene is reported, but the call is still logged and its result
        // returned as usual.
        if (!inScene_) {
            reportMisuse("DrawPrimitive outside a scene");
        }
        return call("DrawPrimitive", std::to_string(type) + ", " + std::to_string(start) + ", " +
                                         std::to_string(count));
    }

    bool inScene() const { return inScene_; }

  private:
    // Set by a successful BeginScene and cleared by EndScene; Reset and Present read it without
    // changing it.
    bool inScene_ = false;
};

class Direct3D final : public Object<IDirect3D9> {
  public:
    Direct3D() : Object("direct3D") {}

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        HRESULT result = call("GetAdapterDisplayMode", std::to_string(adapter));
        if (SUCCEEDED(result) && mode != nullptr) {
            *mode = graphicsState().displayMode;
        }
        return result;
    }
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                       BOOL windowed, D3DMULTISAMPLE_TYPE samples,
                                       DWORD* levels) override {
        // A format and sample count pair missing from the state's table counts as not available
        // with zero quality levels. Adapter, device type and windowed mode are logged but do not
        // affect the answer.
        MultisampleAnswer answer{D3DERR_NOTAVAILABLE, 0};
        auto found = graphicsState().multisample.find({format, samples});
        if (found != graphicsState().multisample.end()) {
            answer = found->second;
        }
        HRESULT result = call("CheckDeviceMultiSampleType",
                              std::to_string(adapter) + ", " + std::to_string(type) + ", " +
                                  std::to_string(format) + ", " + std::to_string(windowed) + ", " +
                                  std::to_string(samples),
                              answer.result);
        // Written on failure too, and taken from the table rather than from the final result: a
        // scripted failure still reports the table's level count.
        if (levels != nullptr) {
            *levels = answer.qualityLevels;
        }
        return result;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
        HRESULT result =
            call("CreateDevice", std::to_string(adapter) + ", " + std::to_string(type) + ", " +
                                     (focus ? "window" : "null") + ", " + hex(behavior) + ", " +
                                     (parameters ? text(*parameters) : "null"));
        if (device == nullptr || parameters == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *device = nullptr;
        // The out pointer is cleared first, so a failed creation leaves null rather than a stale
        // device. On success the parameters are recorded before the device is built.
        if (SUCCEEDED(result)) {
            presentRecord() = *parameters;
            *device = new Device();
        }
        return result;
    }
};

} // namespace

const D3DPRESENT_PARAMETERS& lastPresentParameters() {
    return presentRecord();
}

// Puts the record back to empty values, so parameters accepted in one test are not seen by the
// next.
void resetDeviceRecords() {
    presentRecord() = D3DPRESENT_PARAMETERS{};
}

} // namespace fake

// Defined at global scope under the real function's name, so code that calls Direct3DCreate9 gets
// the fake without changes. The call is logged before the checks, so a refused one is visible too.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    fake::record("Direct3DCreate9(" + std::to_string(sdkVersion) + ")");
    if (sdkVersion != D3D_SDK_VERSION || !fake::graphicsState().direct3DAvailable) {
        return nullptr;
    }
    return new fake::Direct3D();
}
