/*
 * Feeds the state one value at a time into a Checksum local to the call. The result depends on the
 * order and the raw bytes of the values, so adding, removing or moving an add call breaks the
 * comparison with checksums recorded before the change.
 */
#include "app/frame_checksum.h"

#include "app/frame_rate.h"
#include "app/full_screen.h"
#include "app/main_window.h"
#include "camera/camera.h"
#include "input/mouse.h"
#include "input/movement_keys.h"
#include "render/scene_settings.h"

#include <cstring>

namespace {

// FNV-1a, 64 bits, over values copied out one by one; the math types are
// plain floats without padding, so every byte hashed is a value's.
static_assert(sizeof(Vector3) == 12 && sizeof(Quaternion) == 16 && sizeof(Matrix4) == 64);

class Checksum {
  public:
    // T must be trivially copyable and without padding, whose bytes could differ between equal
    // values. Floats count by their bits, so 0.0f and -0.0f give different sums.
    template <typename T> void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            // FNV-1a mixes the byte in before multiplying; the unsigned product wraps modulo 2^64,
            // as the hash requires.
            hash_ = (hash_ ^ b) * 0x100000001B3ull;
        }
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

void addCamera(Checksum& sum) {
    // The cast fixes the width at four bytes, whatever type underlies the enum.
    sum.add(static_cast<std::int32_t>(camera.getBehavior()));
    sum.add(camera.isTargetYAxisOrbiting());
    sum.add(camera.getPosition());
    sum.add(camera.getOrientation());
    sum.add(camera.getTarget());
    sum.add(camera.getTargetYAxis());
    sum.add(camera.getViewDirection());
    sum.add(camera.getCurrentVelocity());
    sum.add(camera.getAcceleration());
    sum.add(camera.getMaxVelocity());
    sum.add(camera.getRotationSpeed());
    sum.add(camera.getAccumulatedPitch());
    sum.add(camera.getOrbitMinDistance());
    sum.add(camera.getOrbitMaxDistance());
    sum.add(camera.getOrbitOffsetDistance());
    sum.add(camera.getFieldOfView());
    sum.add(camera.getAspectRatio());
    sum.add(camera.getNearDistance());
    sum.add(camera.getFarDistance());
    sum.add(camera.getViewProjectionMatrix());
}

} // namespace

std::uint64_t frameChecksum() {
    Checksum sum;
    addCamera(sum);
    sum.add(sceneSettings.showHelp);
    sum.add(sceneSettings.parallaxEnabled);
    sum.add(sceneSettings.colorMapEnabled);
    sum.add(sceneSettings.modelPosition);
    sum.add(sceneSettings.modelOrientation);
    const Mouse& mouse = Mouse::instance();
    sum.add(mouse.smoothingEnabled);
    sum.add(mouse.weightModifier);
    for (bool held : movementKeyHeld) {
        sum.add(held);
    }
    sum.add(fullScreen);
    sum.add(windowActive);
    sum.add(clientWidth);
    sum.add(clientHeight);
    sum.add(framesPerSecond);
    return sum.value();
}
