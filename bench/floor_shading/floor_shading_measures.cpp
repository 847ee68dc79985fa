// vantorel_floor_shading_measures [--before EFFECT] [--shots FOLDER]: measures
// of the floor's shading, drawn by the program at fixed poses
// (tests/golden/scene_poses) from the content in the working directory. Run it
// in two source trees to compare their content side by side, or name another
// floor effect file with --before to compare the parallax edges in one run:
//   parallax_rmse     picture difference, parallax on against off, at a grazing view
//                     toward the light (and one with the light behind the eye)
//   clipped_white     share of pure white pixels in a 120 x 80 patch at the light's
//                     foot, from above
//   shimmer           share of floor pixels whose brightness changes by more than 0.2
//                     when the camera moves 0.002 units sideways, at middle distance
//   frame_ms          time per frame at the start-up pose, parallax off and on
//   frame_cpu_ms      processor time per frame there, every thread of the process
//   edges_*           the parallax floor at three low views against a reference
//                     drawn by the same effect with 16 rays of 256 steps per pixel:
//                     share of pixels by a silhouette off by more than 8/255, RMSE,
//                     shimmer, frame time at the start-up and the grazing pose
// With --shots, the poses' pictures are written to FOLDER as PNG.
#include "platform/content_list.h"
#include "render/effects.h"
#include "tests/golden/scene_poses.h"
#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// The parallax edges: the floor effect's variants, swapped into the running
// program one after the other.

struct Variant {
    std::string name;
    std::string path; // the floor effect file
};

bool useFloorEffect(const std::string& path) {
    if (floorEffect != nullptr) {
        floorEffect->Release();
        floorEffect = nullptr;
    }
    try {
        return loadEffect(floorEffect, path.c_str());
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return false;
    }
}

// A pass's setting for each sample shaded on its own (Content/Shaders/README.md).
constexpr std::string_view perSampleSetting = "sampleShading = true;";

// A copy of the content's floor effect in folder as name.fx, with prefix put
// ahead of it and its passes shaded once per pixel: the reference and the
// picture where the GL has no per-sample shading. Empty when it cannot be written.
std::string effectVariant(const std::filesystem::path& folder, const std::string& name,
                          const std::string& prefix) {
    std::ifstream in(content_list::floorEffect, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    for (std::size_t at = text.find(perSampleSetting); at != std::string::npos;
         at = text.find(perSampleSetting, at)) {
        text.replace(at, perSampleSetting.size(), "sampleShading = false;");
    }
    const std::string path = (folder / (name + ".fx")).string();
    std::ofstream out(path, std::ios::binary);
    out << prefix << text;
    return out.good() && in.good() ? path : std::string();
}

bool asksForSampleShading(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find(perSampleSetting) != std::string::npos;
}

// The effect with PARALLAX_REFERENCE defined ahead of it.
std::string referenceVariant(const std::filesystem::path& folder, int mode) {
    return effectVariant(folder, "reference_" + std::to_string(mode),
                         "#define PARALLAX_REFERENCE " + std::to_string(mode) + "\n");
}

// Pixels within 2 pixels (either way) of a silhouette of the height field: where
// the reference crossing's height (red of the marker picture, over full green)
// jumps by more than a quarter of the field's height to a neighbour.
std::vector<bool> silhouetteBand(const Image& marker) {
    const int w = marker.width, h = marker.height;
    auto floorAt = [&](int x, int y) {
        const std::uint8_t* p = marker.at(x, y);
        return p[1] == 255 && p[2] == 0;
    };
    std::vector<bool> edge(static_cast<std::size_t>(w) * h, false);
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            if (!floorAt(x, y)) {
                continue;
            }
            const int here = marker.at(x, y)[0];
            const bool right = floorAt(x + 1, y) && std::abs(marker.at(x + 1, y)[0] - here) > 64;
            const bool down = floorAt(x, y + 1) && std::abs(marker.at(x, y + 1)[0] - here) > 64;
            edge[static_cast<std::size_t>(y) * w + x] = right || down;
        }
    }
    std::vector<bool> band(edge.size(), false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!edge[static_cast<std::size_t>(y) * w + x]) {
                continue;
            }
            for (int v = std::max(0, y - 2); v <= std::min(h - 1, y + 3); ++v) {
                for (int u = std::max(0, x - 2); u <= std::min(w - 1, x + 3); ++u) {
                    band[static_cast<std::size_t>(v) * w + u] = floorAt(u, v);
                }
            }
        }
    }
    return band;
}

bool differs(const Image& a, const Image& b, int x, int y) {
    const std::uint8_t *p = a.at(x, y), *q = b.at(x, y);
    return std::abs(p[0] - q[0]) > 8 || std::abs(p[1] - q[1]) > 8 || std::abs(p[2] - q[2]) > 8;
}

double bandShare(const Image& image, const Image& reference, const std::vector<bool>& band) {
    long inBand = 0, off = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (band[static_cast<std::size_t>(y) * image.width + x]) {
                ++inBand;
                off += differs(image, reference, x, y);
            }
        }
    }
    return inBand == 0 ? 0.0 : static_cast<double>(off) / static_cast<double>(inBand);
}

struct EdgePose {
    Pose pose;
    Image reference;
    std::vector<bool> band;
};

// The grazing pose and two more: near stones under a low eye, far stones.
std::vector<EdgePose> edgePoses() {
    return {
        {goldenPose("grazing_parallax_on"), {}, {}},
        {scene_poses::floorView("near_low", {0.35f, 0.22f, -2.6f}, {0.35f, 0.0f, -1.2f}, true),
         {},
         {}},
        {scene_poses::floorView("far", {0.35f, 0.5f, -3.9f}, {0.35f, 0.15f, 2.5f}, true), {}, {}}};
}

// The frame cost of each variant, alternated so that a change in the
// machine's load falls on all of them alike; the least of three rounds.
// Poses: the start-up view with parallax off and on, the grazing view.
constexpr std::size_t costPoses = 3;

std::vector<std::array<FrameCost, costPoses>>
alternatedFrameCosts(scene_poses::Scene& scene, const std::vector<Variant>& variants,
                     const std::array<Pose, costPoses>& poses) {
    std::vector<std::array<FrameCost, costPoses>> best(variants.size());
    for (auto& costs : best) {
        costs.fill(FrameCost{1e9, 1e9});
    }
    for (int round = 0; round < 3; ++round) {
        for (std::size_t v = 0; v < variants.size(); ++v) {
            if (!useFloorEffect(variants[v].path)) {
                continue;
            }
            for (std::size_t i = 0; i < costPoses; ++i) {
                const FrameCost cost = frameCost(scene, poses[i]);
                best[v][i].wallMs = std::min(best[v][i].wallMs, cost.wallMs);
                best[v][i].processorMs = std::min(best[v][i].processorMs, cost.processorMs);
            }
        }
    }
    return best;
}

int measureEdges(scene_poses::Scene& scene, std::vector<Variant> variants,
                 const std::string& shots) {
    ScratchFolder folder("vantorel-floor-edges");
    const std::string reference = referenceVariant(folder.path(), 1);
    const std::string marker = referenceVariant(folder.path(), 2);
    const std::string perPixel = effectVariant(folder.path(), "per_pixel", "");
    if (folder.path().empty() || reference.empty() || marker.empty() || perPixel.empty()) {
        std::fprintf(stderr, "no scratch folder for the reference effects\n");
        return 1;
    }
    // Where the content asks for each sample shaded on its own: also as drawn
    // where the GL cannot (WebGL 2).
    if (asksForSampleShading(content_list::floorEffect)) {
        variants.push_back({variants.back().name + "_per_pixel", perPixel});
    }
    std::vector<EdgePose> poses = edgePoses();
    if (!useFloorEffect(marker)) {
        return 1;
    }
    for (EdgePose& edge : poses) {
        edge.band = silhouetteBand(scene.render(edge.pose));
    }
    if (!useFloorEffect(reference)) {
        return 1;
    }
    for (EdgePose& edge : poses) {
        edge.reference = scene.render(edge.pose);
        if (!shots.empty()) {
            scene_poses::writePng(scene.display(), edge.reference,
                                  shots + "/edges_" + edge.pose.name + "_reference.png");
        }
    }
    for (const Variant& variant : variants) {
        if (!useFloorEffect(variant.path)) {
            return 1;
        }
        for (const EdgePose& edge : poses) {
            const Image image = scene.render(edge.pose);
            std::printf("edges_silhouette_%s %s %.4f\n", edge.pose.name, variant.name.c_str(),
                        bandShare(image, edge.reference, edge.band));
            std::printf("edges_rmse_%s %s %.4f\n", edge.pose.name, variant.name.c_str(),
                        channelRmse(image, edge.reference, 0, image.height));
            if (!shots.empty()) {
                scene_poses::writePng(scene.display(), image,
                                      shots + "/edges_" + edge.pose.name + "_" + variant.name +
                                          ".png");
            }
        }
        std::printf("edges_shimmer %s %.4f\n", variant.name.c_str(), shimmerShare(scene, true));
    }
    Pose startupParallax = goldenPose("startup");
    startupParallax.parallax = true;
    const auto costs = alternatedFrameCosts(
        scene, variants, {goldenPose("startup"), startupParallax, poses[0].pose});
    constexpr std::array<const char*, costPoses> costNames{"startup", "startup_parallax",
                                                           "grazing_parallax"};
    for (std::size_t v = 0; v < variants.size(); ++v) {
        for (std::size_t i = 0; i < costPoses; ++i) {
            std::printf("edges_frame_ms_%s %s %.2f\n", costNames[i], variants[v].name.c_str(),
                        costs[v][i].wallMs);
            std::printf("edges_frame_cpu_ms_%s %s %.2f\n", costNames[i], variants[v].name.c_str(),
                        costs[v][i].processorMs);
        }
    }
    return useFloorEffect(content_list::floorEffect) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string shots, before;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 < argc && std::strcmp(argv[i], "--shots") == 0) {
            shots = argv[i + 1];
        } else if (i + 1 < argc && std::strcmp(argv[i], "--before") == 0) {
            before = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: vantorel_floor_shading_measures [--before EFFECT] "
                                 "[--shots FOLDER]\n");
            return 2;
        }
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

    std::vector<Variant> variants;
    if (!before.empty()) {
        variants.push_back({"before", before});
    }
    variants.push_back({before.empty() ? "content" : "after", content_list::floorEffect});
    if (measureEdges(scene, variants, shots) != 0) {
        return 1;
    }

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
