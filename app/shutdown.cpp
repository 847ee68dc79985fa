// The shut-down order: the model first, then every other device object that is
// held, the device and the Direct3D object last.
#include "app/shutdown.h"

#include "render/device.h"
#include "render/effects.h"
#include "render/floor.h"
#include "render/font.h"
#include "render/model.h"
#include "render/textures.h"

namespace {

template <typename Object> void releaseHeld(Object*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

void shutdownApplication() {
    model.release();
    releaseHeld(nullTexture);
    releaseHeld(heightMap);
    releaseHeld(normalMap);
    releaseHeld(colorMap);
    releaseHeld(floorVertexBuffer);
    releaseHeld(floorVertexDeclaration);
    releaseHeld(floorEffect);
    releaseHeld(modelEffect);
    releaseHeld(font);
    releaseHeld(device);
    releaseHeld(direct3D);
}
