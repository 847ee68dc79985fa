// The camera work of one frame as the controller does it, per behaviour: the
// mouse turn (and the keyboard turn where there is one), then applyMotion
// outside Orbit or zoom in Orbit, then clampToBounds. Reports nanoseconds per
// frame; the goal is that this stays far below a microsecond.
#include <benchmark/benchmark.h>

#include "camera/camera.h"

namespace {

Camera configuredCamera(CameraBehavior behavior) {
    Camera c;
    c.setPerspective(90, 16.0f / 9.0f, 0.1f, 100);
    c.setPosition(0, 0.7f, 0);
    c.setOrbitMinDistance(1.5f);
    c.setOrbitMaxDistance(5);
    c.setOrbitOffsetDistance(2.55f);
    c.setAcceleration(8, 8, 8);
    c.setMaxVelocity(1, 1, 1);
    c.setBehavior(behavior);
    return c;
}

// Small mouse motion that swings back and forth, so the camera stays in a
// typical state over millions of frames.
float wobble(int frame) {
    return static_cast<float>(frame % 9 - 4) * 0.3f;
}

void cameraFrame(benchmark::State& state) {
    const auto behavior = static_cast<CameraBehavior>(state.range(0));
    Camera c = configuredCamera(behavior);
    const float elapsed = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state) {
        const float turn = wobble(frame++);
        switch (behavior) {
        case CameraBehavior::FirstPerson:
        case CameraBehavior::Spectator:
            c.rotate(turn, -turn, 0);
            c.applyMotion({frame % 2 ? 1.0f : -1.0f, 0, 1}, elapsed);
            break;
        case CameraBehavior::Flight:
            c.rotate(0, turn, turn);
            c.rotate(turn, 0, 0);
            c.applyMotion({0, frame % 2 ? 1.0f : -1.0f, 1}, elapsed);
            break;
        case CameraBehavior::Orbit:
            c.rotate(-turn, turn, 0);
            c.zoom(frame % 2 ? 1.0f : -1.0f, c.getOrbitMinDistance(), c.getOrbitMaxDistance());
            break;
        }
        c.clampToBounds();
        benchmark::DoNotOptimize(c.getViewProjectionMatrix());
        benchmark::ClobberMemory();
    }
    state.SetLabel(cameraBehaviorName(behavior));
}

BENCHMARK(cameraFrame)->DenseRange(0, 3)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
