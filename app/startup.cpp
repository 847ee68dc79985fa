// The start-up sequence: the device first, then every resource inside one
// handler for the standard exception type.
#include "app/startup.h"

#include "app/main_window.h"
#include "app/startup_messages.h"
#include "input/controller.h"
#include "render/device.h"
#include "render/effects.h"
#include "render/floor.h"
#include "render/font.h"
#include "render/model.h"
#include "render/textures.h"

#include <exception>
#include <stdexcept>

namespace {

void loadResources() {
    // The false return becomes an exception, so initApplication's handler reports it.
    if (!createFont()) {
        throw std::runtime_error(fontFailureText);
    }
    loadModel();
    // Needs the client size already stored by createMainWindow, as the ratio divides by
    // clientHeight.
    initCamera(clientAspectRatio());
    createFloor();
    loadEffects();
    loadTextures();
}

} // namespace

bool initApplication() {
    if (!initDirect3D(mainWindow)) {
        MessageBoxA(nullptr, direct3DFailureText, startupErrorCaption, MB_ICONERROR);
        return false;
    }
    try {
        // The first exception skips the remaining steps; what was already created stays held until
        // WinMain calls shutdownApplication.
        loadResources();
        return true;
    } catch (const std::exception& failure) {
        // For the font this gives "Application initialization failed!", an empty line, then
        // "Failed to create font."
        const std::string text = initializationFailureText(failure.what());
        MessageBoxA(nullptr, text.c_str(), startupErrorCaption, MB_ICONERROR);
        return false;
    }
}
