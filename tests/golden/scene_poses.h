#pragma once
// The program's own start-up and frame drawing at fixed camera poses, on a
// private 1920 x 1080 Xvfb (so the window, as always half the screen, is
// 960 x 540) with Mesa's software rasteriser. No input is read and no frame is
// timed, so the status page always shows the same text and every pose draws
// the same picture on every run. Used by the golden-image test and by the
// floor's shading measures (bench/floor_shading).
//
//   scenePoses::Scene scene;                 // start-up, from the working directory
//   ASSERT_TRUE(scene.ok()) << scene.error();
//   scenePoses::Image image = scene.render(scenePoses::goldenPoses()[0]);
#include "platform/math/math_types.h"
#include "tests/e2e/harness.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scene_poses {

struct Pose {
    const char* name;
    bool orbit;          // true: Orbit around the ship, turned from the start-up pose
    float heading;       // Orbit: degrees to the right
    float pitch;         // Orbit: degrees down
    Vector3 eye, target; // otherwise: Spectator looking from eye at target
    Vector3 up;
    bool parallax;
    bool help;
};

// The poses with committed reference pictures.
const std::vector<Pose>& goldenPoses();

// A free view of the floor, Spectator behaviour.
Pose floorView(const char* name, Vector3 eye, Vector3 target, bool parallax,
               Vector3 up = {0.0f, 1.0f, 0.0f});

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows top to bottom

    const std::uint8_t* at(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

class Scene {
  public:
    // Starts Xvfb (once per process; it stops at exit) and runs the program's
    // start-up in the working directory. One scene at a time.
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return screen_->display(); }

    // Puts the camera and the switches as the pose says, then sends the
    // effect parameters and draws one frame as the frame loop does.
    void apply(const Pose& pose);
    void drawFrame();
    Image readFrame();
    Image render(const Pose& pose);

  private:
    e2e::VirtualScreen* screen_ = nullptr;
    std::string error_;
};

// PNG files, through ImageMagick's convert (display is any X display; convert
// needs none, the harness's runner wants one).
bool writePng(const std::string& display, const Image& image, const std::string& path);
std::optional<Image> readPng(const std::string& path);

} // namespace scene_poses
