// vantorel_floor_shading_measures [--shots FOLDER]: measures of the floor's
// shading, drawn by the program at fixed poses (tests/golden/scene_poses) from
// the content in the working directory. Run it in two source trees to compare
// their content side by side:
//   parallax_rmse     picture difference, parallax on against off, at a grazing view
//                     toward the light (and one with the light behind the eye)
//   clipped_white     share of pure white pixels in a 120 x 80 patch at the light's foot, from
//   above shimmer           share of floor pixels whose brightness changes by more than 0.2
//                     when the camera moves 0.002 units sideways, at middle distance
//   frame_ms          time per frame at the start-up pose, parallax off and on
//   frame_cpu_ms      processor time per frame there, every thread of the process
// With --shots, the poses' pictures are written to FOLDER as PNG.
#include "tests/golden/scene_poses.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using scene_poses::Image;
using scene_poses::Pose;

double channelRmse(const Image& a, const Image& b, int top, int bottom) {
    double sum = 0;
    long count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < a.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double d = (a.at(x, y)[c] - b.at(x, y)[c]) / 255.0;
                sum += d * d;
                ++count;
            }
        }
    }
    return std::sqrt(sum / static_cast<double>(count));
}

double clippedWhiteShare(const Image& image) {
    const int left = image.width / 2 - 60, top = image.height / 2 - 40;
    int white = 0;
    for (int y = top; y < top + 80; ++y) {
        for (int x = left; x < left + 120; ++x) {
            const std::uint8_t* p = image.at(x, y);
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    }
    return white / (120.0 * 80.0);
}

double brightness(const Image& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return (p[0] + p[1] + p[2]) / (3.0 * 255.0);
}

// The floor between about 2 and 4 units from the eye, in eight steps of
// 0.002 units to the right; the share of changes above 0.2, all steps together.
double shimmerShare(scene_poses::Scene& scene, bool parallax) {
    const int top = 250, bottom = 420, left = 80, right = 880;
    Image previous;
    long changed = 0, compared = 0;
    for (int step = 0; step <= 8; ++step) {
        const float dx = 0.002f * static_cast<float>(step);
        const Image image = scene.render(scene_poses::floorView("middle", {0.2f + dx, 1.3f, -3.6f},
                                                                {0.2f + dx, 0.0f, 0.4f}, parallax));
        if (step > 0) {
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    changed +=
                        std::fabs(brightness(image, x, y) - brightness(previous, x, y)) > 0.2;
                    ++compared;
                }
            }
        }
        previous = image;
    }
    return static_cast<double>(changed) / static_cast<double>(compared);
}

// Processor time of the whole process (the rasteriser's threads included), ms.
double processMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct FrameCost {
    double wallMs;      // time per frame
    double processorMs; // processor time per frame, all threads: less swayed by other load
};

FrameCost frameCost(scene_poses::Scene& scene, const Pose& pose) {
    constexpr int frames = 40;
    scene.apply(pose);
    for (int i = 0; i < 3; ++i) {
        scene.drawFrame();
    }
    scene.readFrame();
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = processMilliseconds();
    for (int i = 0; i < frames; ++i) {
        scene.drawFrame();
    }
    scene.readFrame(); // waits for the last frame to be drawn
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return {spent.count() / frames, (processMilliseconds() - processorStart) / frames};
}

const Pose& goldenPose(const char* name) {
    for (const Pose& pose : scene_poses::goldenPoses()) {
        if (std::strcmp(pose.name, name) == 0) {
            return pose;
        }
    }
    std::fprintf(stderr, "no pose %s\n", name);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    std::string shots;
    if (argc == 3 && std::strcmp(argv[1], "--shots") == 0) {
        shots = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: vantorel_floor_shading_measures [--shots FOLDER]\n");
        return 2;
    }
    scene_poses::Scene scene;
    if (!scene.ok()) {
        std::fprintf(stderr, "vantorel_floor_shading_measures: %s\n", scene.error().c_str());
        return 1;
    }
    const Image off = scene.render(goldenPose("grazing_parallax_off"));
    const Image on = scene.render(goldenPose("grazing_parallax_on"));
    std::printf("parallax_rmse %.4f\n", channelRmse(off, on, 250, off.height));
    // The same height, looking away from the light: the stones' lit near sides
    // stand in front of the mortar.
    const Vector3 eye{0.35f, 0.7f, -0.3f}, target{0.35f, 0.0f, -4.3f};
    const Image awayOff = scene.render(scene_poses::floorView("away", eye, target, false));
    const Image awayOn = scene.render(scene_poses::floorView("away", eye, target, true));
    std::printf("parallax_rmse_light_behind %.4f\n",
                channelRmse(awayOff, awayOn, 250, awayOff.height));
    std::printf("clipped_white %.4f\n", clippedWhiteShare(scene.render(goldenPose("top_down"))));
    Pose topDownParallax = goldenPose("top_down");
    topDownParallax.parallax = true;
    std::printf("clipped_white_parallax %.4f\n", clippedWhiteShare(scene.render(topDownParallax)));
    std::printf("shimmer %.4f\n", shimmerShare(scene, false));
    std::printf("shimmer_parallax %.4f\n", shimmerShare(scene, true));
    Pose benchmark = goldenPose("startup");
    const FrameCost normal = frameCost(scene, benchmark);
    benchmark.parallax = true;
    const FrameCost parallax = frameCost(scene, benchmark);
    std::printf("frame_ms %.2f\nframe_ms_parallax %.2f\n", normal.wallMs, parallax.wallMs);
    std::printf("frame_cpu_ms %.2f\nframe_cpu_ms_parallax %.2f\n", normal.processorMs,
                parallax.processorMs);

    if (!shots.empty()) {
        for (const Pose& pose : scene_poses::goldenPoses()) {
            scene_poses::writePng(scene.display(), scene.render(pose),
                                  shots + "/" + pose.name + ".png");
        }
        scene_poses::writePng(scene.display(),
                              scene.render(scene_poses::floorView("middle", {0.2f, 1.3f, -3.6f},
                                                                  {0.2f, 0.0f, 0.4f}, true)),
                              shots + "/middle_distance_parallax_on.png");
        // The whole floor from the highest point the Spectator may reach:
        // where repeats of the texture would line up into a grid.
        scene_poses::writePng(scene.display(),
                              scene.render(scene_poses::floorView("overview", {0.0f, 4.0f, -4.0f},
                                                                  {0.0f, 0.0f, 0.3f}, false)),
                              shots + "/overview_from_above.png");
    }
    return 0;
}
