// Proves that a frame's camera work allocates nothing. This executable
// replaces the global operator new and delete with counting versions; the
// count is read around the camera calls only.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "camera/camera.h"
#include "platform/math/vector.h"

namespace {

std::atomic<long> allocations{0};

void* countedAllocation(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return countedAlignedAllocation(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return countedAlignedAllocation(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

// One frame of the controller's camera work in the camera's current behaviour.
void cameraFrame(Camera& c, int frame) {
    const float wobble = static_cast<float>(frame % 7) - 3.0f;
    switch (c.getBehavior()) {
    case CameraBehavior::FirstPerson:
    case CameraBehavior::Spectator:
        c.rotate(0.3f * wobble, 0.3f * -wobble, 0);
        c.applyMotion({1, 0, 1}, 1.0f / 60);
        break;
    case CameraBehavior::Flight:
        c.rotate(0, 0.3f * wobble, 0.3f * wobble);
        c.rotate(wobble, 0, 0);
        c.applyMotion({0, 1, 1}, 1.0f / 60);
        break;
    case CameraBehavior::Orbit:
        c.rotate(-0.3f * wobble, -0.3f * wobble, 0);
        c.rotate(0, 0, wobble);
        c.zoom(frame % 2 ? 1.0f : -1.0f, c.getOrbitMinDistance(), c.getOrbitMaxDistance());
        break;
    }
    c.clampToBounds();
}

TEST(CameraAllocation, TheCounterSeesAllocations) {
    const long before = allocations.load();
    int* volatile probe = new int(42);
    delete probe;
    EXPECT_EQ(allocations.load() - before, 1);
}

TEST(CameraAllocation, FramesInEveryBehaviourAllocateNothing) {
    Camera& c = camera; // the program's own global
    c.setPerspective(90, 16.0f / 9.0f, 0.1f, 100);
    c.setPosition(0, 0.7f, 0);
    c.setOrbitMinDistance(1.5f);
    c.setOrbitMaxDistance(5);
    c.setOrbitOffsetDistance(2.55f);
    c.setAcceleration(8, 8, 8);
    c.setMaxVelocity(1, 1, 1);

    const long before = allocations.load();
    for (const CameraBehavior b :
         {CameraBehavior::Orbit, CameraBehavior::FirstPerson, CameraBehavior::Spectator,
          CameraBehavior::Flight, CameraBehavior::Orbit}) {
        c.setBehavior(b);
        c.rotate(0, 30, 0);
        for (int frame = 0; frame < 600; ++frame) {
            cameraFrame(c, frame);
        }
        c.levelCamera();
        c.lookAt(c.getPosition(), c.getPosition() + c.getViewDirection(), worldYAxis);
    }
    const long after = allocations.load();
    EXPECT_EQ(after - before, 0);
}

} // namespace
