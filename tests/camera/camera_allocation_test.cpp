// Proves that a frame's camera work allocates nothing. This executable
// replaces the global operator new and delete with counting versions; the
// count is read around the camera calls only.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "bench/camera/camera_frame_work.h"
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

TEST(CameraAllocation, TheCounterSeesAllocations) {
    const long before = allocations.load();
    int* volatile probe = new int(42);
    delete probe;
    EXPECT_EQ(allocations.load() - before, 1);
}

TEST(CameraAllocation, FramesInEveryBehaviourAllocateNothing) {
    Camera& c = camera; // the program's own global
    configureAsAtStartUp(c);

    const long before = allocations.load();
    for (const CameraBehavior b :
         {CameraBehavior::Orbit, CameraBehavior::FirstPerson, CameraBehavior::Spectator,
          CameraBehavior::Flight, CameraBehavior::Orbit}) {
        c.setBehavior(b);
        c.rotate(0, 30, 0);
        for (int frame = 0; frame < 600; ++frame) {
            cameraFrameWork(c, frame, 1.0f / 60);
        }
        c.levelCamera();
        c.lookAt(c.getPosition(), c.getPosition() + c.getViewDirection(), worldYAxis);
    }
    const long after = allocations.load();
    EXPECT_EQ(after - before, 0);
}

} // namespace
