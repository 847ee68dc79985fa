/*
 * Resets the global camera by assigning a default-constructed one over it, which returns every
 * field to its initialiser.
 */
#include "camera/camera_reset.h"

#include "camera/camera.h"

void resetCameraGlobals() {
    camera = Camera{};
}
