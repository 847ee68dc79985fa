// The floor's vertex buffer and declaration, and its draw with the normal
// mapping or parallax technique.
#include "render/floor.h"

#include "render/device.h"
#include "render/effects.h"
#include "render/floor_geometry.h"
#include "render/scene_settings.h"
#include "render/textures.h"

#include <cstring>
#include <stdexcept>

// Both pointers stay null until createFloor fills them, so drawFloor must not run before it.
IDirect3DVertexDeclaration9* floorVertexDeclaration = nullptr;
IDirect3DVertexBuffer9* floorVertexBuffer = nullptr;

// generateQuad runs first because the copy below takes whatever floorVertices holds. These
// arguments put the corners at x and z of -4 and 4 on the plane y = 0, with texture coordinates
// from 0 to 8.
void createFloor() {
    generateQuad({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 8.0f, 8.0f, 8.0f,
                 8.0f);
    if (FAILED(device->CreateVertexDeclaration(floorVertexElements, &floorVertexDeclaration))) {
        throw std::runtime_error("Failed to create floor vertex declaration.");
    }
    // 288 bytes, six vertices of 48. The FVF is 0 because the declaration describes the layout,
    // and the managed pool lets the contents outlive a device reset.
    if (FAILED(device->CreateVertexBuffer(sizeof floorVertices, 0, 0, D3DPOOL_MANAGED,
                                          &floorVertexBuffer, nullptr))) {
        throw std::runtime_error("Failed to create floor vertex buffer.");
    }
    void* memory = nullptr;
    if (FAILED(floorVertexBuffer->Lock(0, 0, &memory, 0))) {
        throw std::runtime_error("Failed to lock floor vertex buffer.");
    }
    std::memcpy(memory, floorVertices, sizeof floorVertices);
    floorVertexBuffer->Unlock();
}

// Sets no effect parameters: updateFloorEffectParameters supplies them, and they must be in place
// before BeginPass because CommitChanges is not called here.
void drawFloor() {
    D3DXHANDLE technique = floorEffect->GetTechniqueByName(sceneSettings.parallaxEnabled
                                                               ? "ParallaxNormalMappingSpotLighting"
                                                               : "NormalMappingSpotLighting");
    if (FAILED(floorEffect->SetTechnique(technique))) {
        return;
    }
    device->SetVertexDeclaration(floorVertexDeclaration);
    device->SetStreamSource(0, floorVertexBuffer, 0, sizeof(FloorVertex));
    // Stage 0 always gets the colour map; the effect's colorMapTexture decides what is sampled.
    device->SetTexture(0, colorMap);
    device->SetTexture(1, normalMap);
    if (sceneSettings.parallaxEnabled) {
        device->SetTexture(2, heightMap);
    }
    UINT passes = 0;
    if (FAILED(floorEffect->Begin(&passes, 0))) {
        return;
    }
    for (UINT pass = 0; pass < passes; ++pass) {
        // EndPass pairs only with a BeginPass that succeeded; a failed pass is skipped and End
        // still runs.
        if (SUCCEEDED(floorEffect->BeginPass(pass))) {
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
            floorEffect->EndPass();
        }
    }
    floorEffect->End();
}
