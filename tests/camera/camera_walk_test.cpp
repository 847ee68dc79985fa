// A long walk of the camera, the same on every target: a million frames of
// seeded random keys and mouse (the generator is our own, not <random>'s
// distributions, which differ between standard libraries) at fixed frame
// times, and a checksum of every camera value after each frame. Linux, the
// Windows build under wine and the browser build under node compare the
// same committed checksums, so a target whose arithmetic rounds one value
// differently anywhere on the way fails, and the checkpoint it fails at says
// roughly when the walks parted.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "bench/camera/camera_frame_work.h"
#include "camera/camera.h"
#include "platform/math/compare.h"

namespace {

constexpr int walkFrames = 1000000;
constexpr int checkpointEvery = 100000;
constexpr float frameSeconds = 1.0f / 60.0f;

// Checksums after frames 100,000, 200,000 ... 1,000,000.
// clang-format off
constexpr std::uint64_t expectedCheckpoints[walkFrames / checkpointEvery] = {
    0xfd60b73d205f013cull, 0x156cbdd160d20a72ull, 0xdf311faa5bc4dddeull, 0x293e910dc65f32daull,
    0xb32ca7c57ca5c475ull, 0x48573c5398833ae4ull, 0xfd188a99afecfdbfull, 0xe8e227993d476ba3ull,
    0x2d9708b0afd0e4d3ull, 0x3470c90c9fb6141full,
};
// clang-format on

// xorshift64*: the same sequence from the same seed everywhere.
class Generator {
  public:
    std::uint32_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    // A mouse count of -range to range, as the mouse reports whole counts.
    float counts(int range) { return static_cast<float>(below(2 * range + 1) - range); }
    // A turn of -range to range degrees with a 24-bit fraction, as the
    // smoothed and scaled mouse gives the camera: every frame another angle.
    float turn(float range) { return (static_cast<float>(next() >> 8) * 0x1p-23f - 1.0f) * range; }

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

class Checksum {
  public:
    template <typename T> void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            hash_ = (hash_ ^ b) * 0x100000001B3ull;
        }
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

void addCamera(Checksum& sum, const Camera& c) {
    sum.add(static_cast<std::int32_t>(c.getBehavior()));
    sum.add(c.isTargetYAxisOrbiting());
    sum.add(c.getPosition());
    sum.add(c.getOrientation());
    sum.add(c.getTarget());
    sum.add(c.getTargetYAxis());
    sum.add(c.getViewDirection());
    sum.add(c.getCurrentVelocity());
    sum.add(c.getRotationSpeed());
    sum.add(c.getAccumulatedPitch());
    sum.add(c.getOrbitOffsetDistance());
    sum.add(c.getFieldOfView());
    sum.add(c.getAspectRatio());
    sum.add(c.getViewMatrix());
    sum.add(c.getProjectionMatrix());
    sum.add(c.getViewProjectionMatrix());
}

void configure(Camera& c) {
    configureAsAtStartUp(c);
    c.setBehavior(CameraBehavior::Orbit);
}

// The keys held this frame as a motion direction: each axis -1, 0 or 1.
Vector3 heldKeys(Generator& g) {
    return {static_cast<float>(g.below(3) - 1), static_cast<float>(g.below(3) - 1),
            static_cast<float>(g.below(3) - 1)};
}

// One frame as the controller drives it: now and then a key that switches
// the behaviour, levels, changes the rotation speed or the Orbit mode, or a
// window of another shape; then the mouse turn and the movement or the zoom.
void walkFrame(Camera& c, Generator& g) {
    switch (g.below(400)) {
    case 0:
        c.setBehavior(static_cast<CameraBehavior>(g.below(4)));
        break;
    case 1:
        c.levelCamera();
        break;
    case 2:
        c.setRotationSpeed(0.01f * static_cast<float>(1 + g.below(100)));
        break;
    case 3:
        c.setTargetYAxisOrbiting(!c.isTargetYAxisOrbiting());
        break;
    case 4:
        c.setPerspective(90, static_cast<float>(640 + g.below(1280)) / 720.0f, 0.1f, 100);
        break;
    default:
        break;
    }
    const float mouseX = g.turn(12.0f);
    const float mouseY = g.turn(12.0f);
    const Vector3 keys = heldKeys(g);
    if (c.getBehavior() == CameraBehavior::Flight) {
        c.rotate(keys.x * c.getRotationSpeed() * 90.0f * frameSeconds, mouseY, -mouseX);
    } else if (c.getBehavior() == CameraBehavior::Orbit) {
        c.rotate(mouseX, mouseY, keys.x);
        c.zoom(g.counts(2) * 0.1f, c.getOrbitMinDistance(), c.getOrbitMaxDistance());
    } else {
        c.rotate(mouseX, mouseY, 0.0f);
    }
    if (c.getBehavior() != CameraBehavior::Orbit) {
        c.applyMotion(keys, frameSeconds);
    }
    c.clampToBounds();
}

TEST(CameraWalk, EveryFramesCameraValuesMatchTheCommittedChecksumsOnEveryTarget) {
    Camera c;
    configure(c);
    Generator g;
    Checksum walk;
    std::uint64_t reached[walkFrames / checkpointEvery] = {};
    for (int frame = 1; frame <= walkFrames; ++frame) {
        walkFrame(c, g);
        addCamera(walk, c);
        if (frame % checkpointEvery == 0) {
            // A walk gone to NaN would repeat itself everywhere and prove nothing.
            ASSERT_TRUE(isFinite(c.getViewProjectionMatrix()) && isFinite(c.getOrientation()))
                << "frame " << frame;
            reached[frame / checkpointEvery - 1] = walk.value();
        }
    }
    for (int i = 0; i < walkFrames / checkpointEvery; ++i) {
        std::printf("frame %d: %016llx\n", (i + 1) * checkpointEvery,
                    static_cast<unsigned long long>(reached[i]));
    }
    for (int i = 0; i < walkFrames / checkpointEvery; ++i) {
        ASSERT_EQ(reached[i], expectedCheckpoints[i])
            << "the walk parted from the committed one before frame " << (i + 1) * checkpointEvery;
    }
}

} // namespace
