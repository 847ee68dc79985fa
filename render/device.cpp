// The Direct3D object and the device: creation with the best multisample mode
// both buffers share, and the strict reset sequence.
#include "render/device.h"

#include "render/effects.h"
#include "render/font.h"

// A failed initDirect3D leaves no object behind in either pointer.
IDirect3D9* direct3D = nullptr;
IDirect3DDevice9* device = nullptr;
// Shared by creation and reset, so a change made here takes effect at the next resetDevice.
D3DPRESENT_PARAMETERS presentParams{};
// 1 means no multisampling, 2 to 16 the samples per pixel; 0 until chooseMultisampleType has run.
unsigned int msaaSamples = 0;
// 1 when the device has no anisotropic filtering; stays 0 if its capabilities cannot be read.
unsigned int maxAnisotropy = 0;

namespace {

constexpr DWORD hardwareBehavior = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
constexpr DWORD softwareBehavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;

void releaseDirect3D() {
    direct3D->Release();
    direct3D = nullptr;
}

void fillPresentParams(D3DFORMAT backBufferFormat, HWND window) {
    // Clears the multisample fields too, so chooseMultisampleType has to run after this.
    presentParams = D3DPRESENT_PARAMETERS{};
    presentParams.BackBufferWidth = 0; // the client area's size
    presentParams.BackBufferHeight = 0;
    presentParams.BackBufferFormat = backBufferFormat;
    presentParams.BackBufferCount = 1;
    // Direct3D 9 allows multisampling only with this swap effect.
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = window;
    presentParams.Windowed = TRUE;
    presentParams.EnableAutoDepthStencil = TRUE;
    // Must stay the format that initDirect3D passes to chooseMultisampleType, or the samples would
    // be checked for another buffer.
    presentParams.AutoDepthStencilFormat = D3DFMT_D24S8;
    presentParams.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    presentParams.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
}

bool createDevice(DWORD behavior) {
    return SUCCEEDED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                            presentParams.hDeviceWindow, behavior, &presentParams,
                                            &device));
}

void readAnisotropy() {
    D3DCAPS9 caps;
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
        maxAnisotropy = (caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) ? caps.MaxAnisotropy : 1;
    }
}

// Quality levels of one format for one type, or false when it is not supported.
bool qualityLevels(D3DFORMAT format, BOOL windowed, D3DMULTISAMPLE_TYPE type, DWORD& levels) {
    return SUCCEEDED(direct3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                          format, windowed, type, &levels));
}

} // namespace

bool initDirect3D(HWND window) {
    direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3D == nullptr) {
        return false;
    }
    D3DDISPLAYMODE mode;
    if (FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
        releaseDirect3D();
        return false;
    }
    fillPresentParams(mode.Format, window);
    chooseMultisampleType(mode.Format, D3DFMT_D24S8, TRUE);
    // Software vertex processing is tried only when the pure hardware device is refused.
    if (!createDevice(hardwareBehavior) && !createDevice(softwareBehavior)) {
        device = nullptr;
        releaseDirect3D();
        return false;
    }
    readAnisotropy();
    return true;
}

void chooseMultisampleType(D3DFORMAT backBufferFormat, D3DFORMAT depthStencilFormat,
                           BOOL windowed) {
    // Highest count first; the enum values equal their sample counts. It ends at 2 because 1 is
    // the nonmaskable type.
    for (DWORD samples = 16; samples >= 2; --samples) {
        auto type = static_cast<D3DMULTISAMPLE_TYPE>(samples);
        presentParams.MultiSampleType = type;
        DWORD backBufferLevels = 0;
        DWORD depthStencilLevels = 0;
        // Both buffers must use the same type and quality, so a type with differing level counts
        // is passed over even if both formats support it.
        if (!qualityLevels(backBufferFormat, windowed, type, backBufferLevels) ||
            !qualityLevels(depthStencilFormat, windowed, type, depthStencilLevels) ||
            backBufferLevels != depthStencilLevels) {
            continue;
        }
        // Quality counts from zero: 4 levels give quality 3.
        presentParams.MultiSampleQuality = backBufferLevels > 0 ? backBufferLevels - 1 : 0;
        msaaSamples = samples;
        return;
    }
    // The loop leaves the last type it tried in presentParams, so it has to be put back.
    presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParams.MultiSampleQuality = 0;
    msaaSamples = 1;
}

bool resetDevice() {
    // Only the effects and the font hold device state; every other resource is
    // in the managed pool and survives the reset.
    if (floorEffect && FAILED(floorEffect->OnLostDevice())) {
        return false;
    }
    if (modelEffect && FAILED(modelEffect->OnLostDevice())) {
        return false;
    }
    if (font && FAILED(font->OnLostDevice())) {
        return false;
    }
    // Reset fails while default-pool resources are held, so the OnLostDevice calls come first; the
    // OnResetDevice calls need the working device and follow it.
    if (FAILED(device->Reset(&presentParams))) {
        return false;
    }
    if (floorEffect && FAILED(floorEffect->OnResetDevice())) {
        return false;
    }
    if (modelEffect && FAILED(modelEffect->OnResetDevice())) {
        return false;
    }
    // Having no font counts as success.
    return font == nullptr || SUCCEEDED(font->OnResetDevice());
}
