// Creating the device and bringing it back with Reset: the window's mode,
// the back buffer at its new size, and after a real context loss a new
// context with every managed object rebuilt.
#include "platform/gl/gl_device_state.h"
#include "platform/gl/gl_target.h"

#include <cstdio>
#include <string>

namespace {

// Checks the parameters against what the layer offers.
bool acceptable(const D3DPRESENT_PARAMETERS& p, int maxSamples) {
    if (colorFormatOf(p.BackBufferFormat) == 0) {
        return false;
    }
    // The depth format counts only when an automatic depth buffer is asked for; otherwise the
    // field may hold anything.
    if (p.EnableAutoDepthStencil && depthFormatOf(p.AutoDepthStencilFormat) == 0) {
        return false;
    }
    // A count of 0 passes and is turned into 1 by rebuildBackBuffer.
    if (p.BackBufferCount > 1 || p.MultiSampleQuality > 0) {
        return false;
    }
    // The nonmaskable type has the value 1 and names no sample count, so it would slip through the
    // comparison with maxSamples. The other types equal their count: four samples is 4, refused
    // when maxSamples is 2.
    if (p.MultiSampleType == D3DMULTISAMPLE_NONMASKABLE ||
        p.MultiSampleType > D3DMULTISAMPLE_16_SAMPLES) {
        return false;
    }
    if (static_cast<int>(p.MultiSampleType) > maxSamples) {
        return false;
    }
    // The sizes are unsigned, so this bound also keeps their later casts to int from changing the
    // value. Zero passes and means the window's size.
    return p.BackBufferWidth <= 16384 && p.BackBufferHeight <= 16384;
}

// Enters or leaves full screen at the desktop's mode.
bool applyWindowMode(SDL_Window* window, bool fullScreen) {
    const Uint32 current = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
    if (!fullScreen) {
        return current == 0 || SDL_SetWindowFullscreen(window, 0) == 0;
    }
    SDL_DisplayMode desktop;
    // SDL returns a negative index on failure; the first display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) {
        return false;
    }
    // Set before entering full screen, because SDL takes the mode for SDL_WINDOW_FULLSCREEN from
    // here. A window already in full screen gets only this update.
    if (SDL_SetWindowDisplayMode(window, &desktop) != 0) {
        return false;
    }
    return current != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

// Back buffer of the parameters' size (0: the window's), written back.
bool rebuildBackBuffer(GlDevice& device, D3DPRESENT_PARAMETERS& p) {
    int width = static_cast<int>(p.BackBufferWidth), height = static_cast<int>(p.BackBufferHeight);
    if (width == 0 || height == 0) {
        int w = 0, h = 0;
        // Each zero side is filled on its own: 0 x 600 over a 1280 x 720 drawable gives 1280 x
        // 600. The minimum of 1 keeps the storage from being empty when the window reports no
        // area.
        SDL_GL_GetDrawableSize(device.window, &w, &h);
        if (width == 0) {
            width = std::max(1, w);
        }
        if (height == 0) {
            height = std::max(1, h);
        }
    }
    const int samples =
        p.MultiSampleType == D3DMULTISAMPLE_NONE ? 1 : static_cast<int>(p.MultiSampleType);
    const GlBackBuffer& current = device.backBuffer;
    // A framebuffer of 0 means there is no storage yet, as on first creation or after
    // recreateContext, so equal sizes alone are not enough.
    const bool sameStorage = current.framebuffer != 0 && current.width == width &&
                             current.height == height && current.samples == std::max(1, samples);
    if (!sameStorage) { // a reset after a focus loss keeps the storage it has
        destroyBackBuffer(device);
        if (!createBackBuffer(device.backBuffer, width, height, samples)) {
            return false;
        }
    }
    device.shadow.viewportKnown = false;
    device.directResolve = GlDirectResolve::Untried; // the window's framebuffer may be new
    // Callers copy these back to the program, so a later Reset with the same structure asks for
    // this size explicitly and no longer follows the window.
    p.BackBufferWidth = static_cast<UINT>(width);
    p.BackBufferHeight = static_cast<UINT>(height);
    if (p.BackBufferCount == 0) {
        p.BackBufferCount = 1;
    }
    return true;
}

// After a real context loss: a new context and every managed object rebuilt.
bool recreateContext(GlDevice& device) {
    forgetGlNames(); // they died with the context
    device.backBuffer = GlBackBuffer{};
    if (!renewContext(device.window, device.context, &device.glFeatures)) {
        return false;
    }
    initializeContextState(device);
    device.desiredProgram = 0;
    device.contextLost = false;
    GlManagedLink& head = device.managed;
    for (GlManagedLink* link = head.next; link != nullptr && link != &head; link = link->next) {
        link->restore(*link, device);
    }
    return true;
}

} // namespace

std::vector<int> supportedSampleCounts(GLenum internalFormat, int maxSamples) {
    std::vector<int> counts;
    if (!readSampleCounts(internalFormat, counts)) {
        for (int s = 2; s <= maxSamples; s *= 2) {
            counts.push_back(s);
        }
    }
    std::erase_if(counts, [](int c) { return c <= 1; });
    return counts;
}

HRESULT createGlDevice(SDL_Window* window, D3DPRESENT_PARAMETERS* parameters, GlDevice** result) {
    *result = nullptr;
    keepLargeBuffersOutOfTheHeap();
    auto* device = new GlDevice;
    device->window = window;
    std::string whyNot;
    device->context = createGlContext(window, &device->glFeatures, &whyNot);
    if (device->context == nullptr) {
        // The program's box says only that the device failed; the cause goes
        // to standard error (the console on Windows) before it.
        std::fprintf(stderr, "%s\n", whyNot.c_str());
        std::fflush(stderr);
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    initializeContextState(*device);
    D3DPRESENT_PARAMETERS p = *parameters;
    if (!acceptable(p, device->glFeatures.maxSamples) ||
        !applyWindowMode(window, p.Windowed == FALSE) || !rebuildBackBuffer(*device, p)) {
        device->Release();
        return D3DERR_INVALIDCALL;
    }
    device->parameters = p;
    *parameters = p;
    *result = device;
    return D3D_OK;
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* given) {
    if (given == nullptr || inScene) {
        return D3DERR_INVALIDCALL;
    }
    if (simulatedLoss) {
        return D3DERR_DEVICELOST;
    }
    if (given->Windowed == FALSE && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) {
        return D3DERR_DEVICELOST;
    }
    // Done before the parameters are checked, so a Reset refused for bad parameters still leaves
    // the new context and rebuilt objects in place, and the next one skips this step.
    if (contextLost && !recreateContext(*this)) {
        loss = GlLossState::NotReset;
        return D3DERR_DEVICELOST;
    }
    if (!makeCurrent(*this)) {
        return D3DERR_DEVICELOST;
    }
    D3DPRESENT_PARAMETERS p = *given;
    if (!acceptable(p, glFeatures.maxSamples)) {
        // Even a device that was operational now needs a successful Reset. The caller's structure
        // is left as given, because only the copy has been changed.
        loss = GlLossState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    if (!applyWindowMode(window, p.Windowed == FALSE) || !rebuildBackBuffer(*this, p)) {
        loss = GlLossState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    parameters = p;
    *given = p;
    loss = GlLossState::Operational;
    return D3D_OK;
}
