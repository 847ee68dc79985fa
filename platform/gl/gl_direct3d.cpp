// The Direct3D object: the adapter's display mode, the multisample types the
// back buffer formats support, and the device.
#include "platform/gl/gl_device_state.h"
#include "platform/gl/gl_target.h"
#include "platform/sdl/window_record.h"

#include <algorithm>

namespace {

// What a probe context said about multisampling, asked once at creation.
struct SampleSupport {
    // Sample counts such as 2 or 4, compared as plain numbers with a D3DMULTISAMPLE_TYPE, whose
    // N_SAMPLES values equal N.
    std::vector<int> color;
    std::vector<int> depth;
};

class GlDirect3D final : public IDirect3D9 {
  public:
    explicit GlDirect3D(SampleSupport support) : support_(std::move(support)) {}
    ULONG AddRef() override { return ++references_; }
    // The object starts with one reference, owned by the caller of Direct3DCreate9. The last
    // release also gives back the SDL video subsystem that call took. The count is returned from a
    // local because the object is gone by then.
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        return left;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
            return D3DERR_NOTAVAILABLE;
        }
        mode->Width = static_cast<UINT>(desktop.w);
        mode->Height = static_cast<UINT>(desktop.h);
        mode->RefreshRate = static_cast<UINT>(desktop.refresh_rate);
        // The format is fixed and does not follow the desktop's pixel format; only the size and
        // refresh rate come from SDL.
        mode->Format = D3DFMT_X8R8G8B8;
        return D3D_OK;
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL,
                                       D3DMULTISAMPLE_TYPE samples, DWORD* qualityLevels) override {
        if (qualityLevels) {
            *qualityLevels = 0;
        }
        if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL) {
            return D3DERR_INVALIDCALL;
        }
        // Colour formats are tried first, then depth formats. A format that is neither has no list
        // and is refused below, even for D3DMULTISAMPLE_NONE.
        const std::vector<int>* counts = colorFormatOf(format) != 0   ? &support_.color
                                         : depthFormatOf(format) != 0 ? &support_.depth
                                                                      : nullptr;
        if (counts == nullptr) {
            return D3DERR_NOTAVAILABLE;
        }
        // No multisampling passes for a known format even when its list is empty. With 2 and 4 in
        // the colour list, asking for 4 samples gives D3D_OK and one quality level; asking for 8
        // gives D3DERR_NOTAVAILABLE and leaves the level count at 0.
        const bool supported =
            samples == D3DMULTISAMPLE_NONE ||
            std::find(counts->begin(), counts->end(), static_cast<int>(samples)) != counts->end();
        if (!supported) {
            return D3DERR_NOTAVAILABLE;
        }
        if (qualityLevels) {
            *qualityLevels = 1;
        }
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** result) override {
        if (result == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *result = nullptr;
        // Exactly one of the two bits must be set: with both, the masked value equals neither
        // constant, so the call is refused just as it is with none.
        const DWORD processing =
            behavior & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING);
        if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || parameters == nullptr ||
            (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
             processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING)) {
            return D3DERR_INVALIDCALL;
        }
        const HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
        if (window == nullptr || window->sdlWindow == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        GlDevice* device = nullptr;
        const HRESULT hr = createGlDevice(window->sdlWindow, parameters, &device);
        if (FAILED(hr)) {
            return hr;
        }
        *result = interfaceOf(*device);
        return D3D_OK;
    }

  private:
    ULONG references_ = 1;
    SampleSupport support_;
};

} // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    // The version is tested first, so a mismatch returns before the video subsystem is taken.
    // After that, a failed probe must give it back here, while success leaves that to
    // GlDirect3D::Release.
    if (sdkVersion != D3D_SDK_VERSION || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    SampleSupport support;
    if (!probeSampleCounts(support.color, support.depth)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return new GlDirect3D(std::move(support));
}
