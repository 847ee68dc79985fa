// Proves that a frame's camera work allocates nothing, with the counting
// operator new of tests/support.
#include <gtest/gtest.h>

#include "bench/camera/camera_frame_work.h"
#include "camera/camera.h"
#include "platform/math/vector.h"
#include "tests/support/allocation_counter.h"

namespace {

using allocation_counter::startCountingAllocations;
using allocation_counter::stopCountingAllocations;

TEST(CameraAllocation, TheCounterSeesAllocations) {
    startCountingAllocations();
    // The volatile pointer keeps the compiler from eliding this new and delete pair, as the
    // language lets it do; the count would then be 0, not 1.
    int* volatile probe = new int(42);
    delete probe;
    EXPECT_EQ(stopCountingAllocations(), 1);
}

TEST(CameraAllocation, FramesInEveryBehaviourAllocateNothing) {
    Camera& c = camera; // the program's own global
    configureAsAtStartUp(c);

    // Counting starts after the set-up, so an allocation made while configuring the camera is not
    // charged to the frames.
    startCountingAllocations();
    // Orbit stands at both ends, so the run also covers the way from Flight back into it.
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
    EXPECT_EQ(stopCountingAllocations(), 0);
}

} // namespace
