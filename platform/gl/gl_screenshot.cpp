// SaveBackBufferToPng on OpenGL: the back buffer read back, written as an
// opaque PNG (platform/image/png_file.h).
#include "platform/screenshot.h"

#include "platform/gl/gl_device.h"
#include "platform/image/png_file.h"

#include <cstdio>

HRESULT SaveBackBufferToPng(IDirect3DDevice9* device, const char* path) {
    GlDevice* gl = glDeviceOf(device);
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (gl == nullptr || path == nullptr || !readBackBuffer(*gl, &rgba, &width, &height)) {
        std::fprintf(stderr, "vantorel: no back buffer to save as %s\n", path ? path : "(none)");
        return E_FAIL;
    }
    if (!writeOpaquePng(path, width, height, rgba)) {
        std::fprintf(stderr, "vantorel: cannot write the screenshot %s\n", path);
        return E_FAIL;
    }
    return S_OK;
}
