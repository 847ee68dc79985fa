// Golden images: the program draws each fixed pose (tests/golden/scene_poses)
// and the picture must match the committed reference in references/. Any
// change to an effect, a texture, the ship or the drawing code that alters a
// picture fails here until the references are made again on purpose:
//
//   cmake --build build/default --target vantorel_regenerate_golden_images
//
// then look at the new pictures and commit them. A failing pose leaves the
// picture it drew and a difference image in the build folder's golden_images/.
#include "tests/golden/scene_poses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using scene_poses::Image;
using scene_poses::Pose;

// The pictures come out the same to the byte from run to run, in optimised
// and in sanitizer builds. The limits leave room for a few rounding steps
// should another processor model take another path through the software
// rasteriser, and no more: a 3 % change of the floor's highlight moves the
// start-up picture by 0.08 on average, well past the mean limit.
// A pixel counts as different when one of its channels is off by more than
// pixelTolerance (out of 255); a picture fails when more than
// differingShareLimit of its pixels differ, or when its channels differ by
// more than meanDifferenceLimit on average.
constexpr int pixelTolerance = 4;
constexpr double differingShareLimit = 0.001;
constexpr double meanDifferenceLimit = 0.04;

fs::path referenceFolder() {
    return fs::path(VANTOREL_SOURCE_ROOT) / "tests/golden/references";
}

fs::path outputFolder() {
    const fs::path folder = fs::path(VANTOREL_BINARY_ROOT) / "golden_images";
    fs::create_directories(folder);
    return folder;
}

bool regenerating() {
    const char* value = std::getenv("VANTOREL_REGENERATE_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

struct Comparison {
    double differingShare = 0;
    double meanDifference = 0;
    int worst = 0;
    Image difference; // differing pixels red over a dimmed copy of the reference
};

Comparison compare(const Image& actual, const Image& reference) {
    Comparison result;
    result.difference = reference;
    long long total = 0, differing = 0;
    for (std::size_t i = 0; i < actual.rgb.size(); i += 3) {
        int largest = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(actual.rgb[i + c] - reference.rgb[i + c]);
            total += d;
            largest = std::max(largest, d);
        }
        result.worst = std::max(result.worst, largest);
        const bool off = largest > pixelTolerance;
        differing += off;
        for (int c = 0; c < 3; ++c) {
            result.difference.rgb[i + c] =
                off ? (c == 0 ? 255 : 0) : static_cast<std::uint8_t>(reference.rgb[i + c] / 3);
        }
    }
    const double pixels = static_cast<double>(actual.rgb.size() / 3);
    result.differingShare = static_cast<double>(differing) / pixels;
    result.meanDifference = static_cast<double>(total) / (pixels * 3);
    return result;
}

// One start-up per process: the program's globals are set up once, as in a
// real run, and every test draws with them.
scene_poses::Scene& sharedScene() {
    static scene_poses::Scene scene;
    return scene;
}

class GoldenImages : public testing::TestWithParam<Pose> {};

TEST_P(GoldenImages, MatchTheCommittedReference) {
    scene_poses::Scene& scene = sharedScene();
    ASSERT_TRUE(scene.ok()) << scene.error();
    const Pose& pose = GetParam();
    const Image actual = scene.render(pose);
    ASSERT_EQ(actual.width, 960);
    ASSERT_EQ(actual.height, 540);
    const fs::path reference = referenceFolder() / (std::string(pose.name) + ".png");
    if (regenerating()) {
        ASSERT_TRUE(scene_poses::writePng(scene.display(), actual, reference.string()));
        return;
    }
    const std::optional<Image> expected = scene_poses::readPng(reference.string());
    ASSERT_TRUE(expected.has_value()) << "no reference " << reference;
    ASSERT_EQ(expected->width, actual.width);
    ASSERT_EQ(expected->height, actual.height);
    const Comparison result = compare(actual, *expected);
    const bool matches = result.differingShare <= differingShareLimit &&
                         result.meanDifference <= meanDifferenceLimit;
    if (!matches) {
        const fs::path folder = outputFolder();
        scene_poses::writePng(scene.display(), actual,
                              (folder / (std::string(pose.name) + "_actual.png")).string());
        scene_poses::writePng(scene.display(), result.difference,
                              (folder / (std::string(pose.name) + "_difference.png")).string());
    }
    std::printf("%s: %.4f %% of the pixels differ, mean difference %.4f, worst %d\n", pose.name,
                result.differingShare * 100, result.meanDifference, result.worst);
    EXPECT_TRUE(matches) << pose.name << ": " << result.differingShare * 100
                         << " % of the pixels differ by more than " << pixelTolerance << " (limit "
                         << differingShareLimit * 100 << " %), mean difference "
                         << result.meanDifference << " (limit " << meanDifferenceLimit
                         << "), worst " << result.worst << "; pictures in " << outputFolder()
                         << "; if the change is meant, regenerate the references with the "
                            "vantorel_regenerate_golden_images target";
}

// The same pose twice in one run draws the same picture to the byte: nothing
// left over from a pose of another behaviour reaches the next frame, so each
// reference picture holds whatever ran before it.
TEST(GoldenImageScene, APoseDrawsTheSamePictureAfterOthers) {
    scene_poses::Scene& scene = sharedScene();
    ASSERT_TRUE(scene.ok()) << scene.error();
    const Pose& pose = scene_poses::goldenPoses()[0];
    const Image first = scene.render(pose);
    scene.render(scene_poses::goldenPoses()[4]);
    const Image again = scene.render(pose);
    EXPECT_TRUE(first.rgb == again.rgb);
}

INSTANTIATE_TEST_SUITE_P(Poses, GoldenImages, testing::ValuesIn(scene_poses::goldenPoses()),
                         [](const testing::TestParamInfo<Pose>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
