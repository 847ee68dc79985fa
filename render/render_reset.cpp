/*
 * Writes start values over the shared render state in a single pass, leaving the Direct3D pointers
 * null, the model's containers empty and the settings freshly built.
 */
#include "render/render_reset.h"

#include "render/device.h"
#include "render/effects.h"
#include "render/floor.h"
#include "render/font.h"
#include "render/model.h"
#include "render/scene_settings.h"
#include "render/textures.h"

void resetRenderGlobals() {
    direct3D = nullptr;
    device = nullptr;
    presentParams = D3DPRESENT_PARAMETERS{};
    msaaSamples = 0;
    maxAnisotropy = 0;
    floorEffect = nullptr;
    modelEffect = nullptr;
    colorMap = nullptr;
    heightMap = nullptr;
    normalMap = nullptr;
    nullTexture = nullptr;
    floorVertexDeclaration = nullptr;
    floorVertexBuffer = nullptr;
    font = nullptr;
    model.mesh = nullptr;
    model.declarationElements.clear();
    model.textures.clear();
    model.materials.clear();
    // The fresh struct takes its member initialisers, so colorMapEnabled returns to true.
    sceneSettings = SceneSettings{};
}
