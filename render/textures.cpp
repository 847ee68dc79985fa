// The three floor textures from their files, and the 2 x 2 white texture that
// stands in for a colour map.
#include "render/textures.h"

#include "platform/content_list.h"
#include "platform/d3dx9.h"
#include "render/device.h"

#include <cstring>
#include <stdexcept>

IDirect3DTexture9* colorMap = nullptr;
IDirect3DTexture9* heightMap = nullptr;
IDirect3DTexture9* normalMap = nullptr;
IDirect3DTexture9* nullTexture = nullptr;

namespace {

void loadTexture(const char* path, IDirect3DTexture9*& texture, const char* message) {
    if (FAILED(D3DXCreateTextureFromFileA(device, path, &texture))) {
        throw std::runtime_error(message);
    }
}

void releaseNullTexture() {
    nullTexture->Release();
    nullTexture = nullptr;
}

// Writes opaque white into both rows of the locked 2 x 2 level.
void fillWhite(const D3DLOCKED_RECT& locked) {
    auto* bits = static_cast<unsigned char*>(locked.pBits);
    if (locked.Pitch == 8) {
        std::memset(bits, 0xFF, 4 * sizeof(DWORD));
        return;
    }
    for (int row = 0; row < 2; ++row) {
        std::memset(bits + row * locked.Pitch, 0xFF, static_cast<std::size_t>(locked.Pitch));
    }
}

} // namespace

void loadTextures() {
    loadTexture(content_list::floorColorMap, colorMap, "Failed to load floor_color_map.dds.");
    loadTexture(content_list::floorHeightMap, heightMap, "Failed to load floor_height_map.dds.");
    loadTexture(content_list::floorNormalMap, normalMap, "Failed to load floor_normal_map.dds.");
    if (!createNullTexture()) {
        throw std::runtime_error("Failed to create null texture.");
    }
}

bool createNullTexture() {
    if (FAILED(D3DXCreateTexture(device, 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                 &nullTexture))) {
        return false;
    }
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(nullTexture->GetSurfaceLevel(0, &surface))) {
        releaseNullTexture();
        return false;
    }
    D3DLOCKED_RECT locked;
    // A pitch narrower than two pixels cannot hold the level: treat it as a failed lock.
    bool lockedOk = SUCCEEDED(surface->LockRect(&locked, nullptr, 0));
    if (lockedOk && (locked.Pitch < 8 || locked.pBits == nullptr)) {
        surface->UnlockRect();
        lockedOk = false;
    }
    if (!lockedOk) {
        surface->Release();
        releaseNullTexture();
        return false;
    }
    fillWhite(locked);
    surface->UnlockRect();
    surface->Release();
    return true;
}
