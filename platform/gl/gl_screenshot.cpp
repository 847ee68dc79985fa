// SaveBackBufferToPng on OpenGL: the back buffer read back, written as an
// opaque PNG (platform/image/png_file.h), which takes its name only when it is
// complete on the disk.
#include "platform/screenshot.h"

#include "platform/gl/gl_device.h"
#include "platform/image/png_file.h"

#include <cstdio>
#include <string>

HRESULT SaveBackBufferToPng(IDirect3DDevice9* device, const char* path) {
    GlDevice* gl = glDeviceOf(device);
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (gl == nullptr || path == nullptr || !readBackBuffer(*gl, &rgba, &width, &height)) {
        std::fprintf(stderr, "vantorel: no back buffer to save as %s\n", path ? path : "(none)");
        return E_FAIL;
    }
    std::string why;
    if (!writeOpaquePng(path, width, height, rgba, &why)) {
        std::fprintf(stderr, "vantorel: cannot write the screenshot %s: %s\n", path, why.c_str());
        return E_FAIL;
    }
    return S_OK;
}
