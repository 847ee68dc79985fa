// SaveBackBufferToPng on OpenGL: the back buffer read back, written by stb.
#include "platform/screenshot.h"

#include "platform/gl/gl_device.h"

#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

HRESULT SaveBackBufferToPng(IDirect3DDevice9* device, const char* path) {
    GlDevice* gl = glDeviceOf(device);
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (gl == nullptr || path == nullptr || !readBackBuffer(*gl, &rgba, &width, &height)) {
        std::fprintf(stderr, "vantorel: no back buffer to save as %s\n", path ? path : "(none)");
        return E_FAIL;
    }
    // The back buffer's alpha is whatever the draws left; a screenshot is opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 0xFF;
    }
    if (stbi_write_png(path, width, height, 4, rgba.data(), width * 4) == 0) {
        std::fprintf(stderr, "vantorel: cannot write the screenshot %s\n", path);
        return E_FAIL;
    }
    return S_OK;
}
