#include "tests/golden/scene_poses.h"

#include "app/hud_status.h"
#include "app/main_window.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/window_procedure.h"
#include "camera/camera.h"
#include "platform/gl/gl_device.h"
#include "render/device.h"
#include "render/effect_parameters.h"
#include "render/frame.h"
#include "render/scene_settings.h"
#include "tests/e2e/test_processors.h"
#include "tests/render/screen_image.h"

#include <cstdio>
#include <cstdlib>

namespace scene_poses {
namespace {

constexpr const char* windowClassName = "VantorelScenePoses";

// The camera as start-up leaves it, put back before every pose.
Camera startCamera;

// The X server outlives the scene: the platform layer closes its display
// connection only at process exit, and a server that went first would make
// that exit fail. Stopped by an exit handler registered before the platform
// layer registers its own, so it runs after it.
std::unique_ptr<e2e::VirtualScreen>& privateScreen() {
    static std::unique_ptr<e2e::VirtualScreen> screen;
    return screen;
}

void stopPrivateScreen() {
    privateScreen().reset();
}

Pose orbitPose(const char* name, float heading, float pitch, bool help = false) {
    return {name, true, heading, pitch, {}, {}, {}, false, help};
}

} // namespace

Pose floorView(const char* name, Vector3 eye, Vector3 target, bool parallax, Vector3 up) {
    return {name, false, 0.0f, 0.0f, eye, target, up, parallax, false};
}

const std::vector<Pose>& goldenPoses() {
    static const std::vector<Pose> poses = {
        orbitPose("startup", 0.0f, 0.0f),
        orbitPose("help", 0.0f, 0.0f, true),
        // Straight down onto the point under the light, from below the light.
        floorView("top_down", {0.0f, 2.2f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, {0.0f, 0.0f, 1.0f}),
        // Low over the floor, looking along it toward the light's pool.
        floorView("grazing_parallax_off", {0.35f, 0.7f, -3.4f}, {0.35f, 0.0f, 0.6f}, false),
        floorView("grazing_parallax_on", {0.35f, 0.7f, -3.4f}, {0.35f, 0.0f, 0.6f}, true),
        orbitPose("ship_from_the_side", 90.0f, 0.0f),
        orbitPose("ship_from_the_front", 180.0f, -15.0f),
        orbitPose("ship_from_below_behind", 0.0f, -45.0f),
    };
    return poses;
}

Scene::Scene() {
    if (!privateScreen()) {
        privateScreen() = std::make_unique<e2e::VirtualScreen>();
        std::atexit(stopPrivateScreen);
    }
    screen_ = privateScreen().get();
    if (!screen_->ok()) {
        error_ = "Xvfb did not start";
        return;
    }
    setenv("DISPLAY", screen_->display().c_str(), 1);
    // The software rasteriser's thread count is fixed, so that nothing about
    // the picture can depend on the machine's processor count.
    setenv("LP_NUM_THREADS", "2", 1);
    setenv("VANTOREL_NO_MESSAGE_BOX", "1", 1);
    // Drawn here, on the processors CTest gave the test (its X server too),
    // off those of the tests running beside it.
    e2e::bindToAllocatedProcessors();

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.lpszClassName = windowClassName;
    if (!RegisterClassExA(&windowClass)) {
        error_ = "no window class";
        return;
    }
    mainWindow = createMainWindow(windowClass);
    if (mainWindow == nullptr) {
        error_ = "no window";
        return;
    }
    if (!initApplication()) {
        error_ = "start-up failed (see standard error)";
        return;
    }
    startCamera = camera;
}

Scene::~Scene() {
    shutdownApplication();
    if (mainWindow != nullptr) {
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }
    UnregisterClassA(windowClassName, nullptr);
}

void Scene::apply(const Pose& pose) {
    camera = startCamera;
    if (pose.orbit) {
        camera.rotate(pose.heading, pose.pitch, 0.0f);
    } else {
        camera.setBehavior(CameraBehavior::Spectator);
        camera.lookAt(pose.eye, pose.target, pose.up);
    }
    sceneSettings.parallaxEnabled = pose.parallax;
    sceneSettings.showHelp = pose.help;
    sceneSettings.colorMapEnabled = true;
}

void Scene::drawFrame() {
    updateFloorEffectParameters();
    updateModelEffectParameters();
    renderFrame(mainWindow, gatherHudStatus());
}

Image Scene::readFrame() {
    Image image;
    std::vector<std::uint8_t> rgba;
    GlDevice* gl = glDeviceOf(device);
    if (gl == nullptr || !readBackBuffer(*gl, &rgba, &image.width, &image.height)) {
        return {};
    }
    image.rgb.resize(rgba.size() / 4 * 3);
    for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        image.rgb[j] = rgba[i];
        image.rgb[j + 1] = rgba[i + 1];
        image.rgb[j + 2] = rgba[i + 2];
    }
    return image;
}

Image Scene::render(const Pose& pose) {
    apply(pose);
    drawFrame();
    return readFrame();
}

bool writePng(const std::string& display, const Image& image, const std::string& path) {
    const std::string ppm = path + ".ppm";
    std::FILE* file = std::fopen(ppm.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "P6 %d %d 255\n", image.width, image.height);
    const bool written =
        std::fwrite(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    std::fclose(file);
    // No time stamps, so the same picture gives the same file.
    const bool converted =
        written && e2e::runCommand(display, {"convert", ppm, "-strip", path}) == 0;
    std::remove(ppm.c_str());
    return converted;
}

std::optional<Image> readPng(const std::string& path) {
    const std::optional<sceneimage::ScreenImage> read = sceneimage::readImage(path);
    if (!read) {
        return std::nullopt;
    }
    Image image{read->width(), read->height(), {}};
    image.rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const sceneimage::Pixel p = read->at(x, y);
            image.rgb.push_back(static_cast<std::uint8_t>(p.r));
            image.rgb.push_back(static_cast<std::uint8_t>(p.g));
            image.rgb.push_back(static_cast<std::uint8_t>(p.b));
        }
    }
    return image;
}

} // namespace scene_poses
