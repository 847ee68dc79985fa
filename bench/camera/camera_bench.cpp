// The camera work of one frame in each behaviour (camera_frame_work.h).
// Reports nanoseconds per frame; the goal is that this stays far below a
// microsecond.
#include <benchmark/benchmark.h>

#include "bench/camera/camera_frame_work.h"

namespace {

void cameraFrame(benchmark::State& state) {
    const auto behavior = static_cast<CameraBehavior>(state.range(0));
    Camera c;
    configureAsAtStartUp(c);
    c.setBehavior(behavior);
    const float elapsed = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state) {
        cameraFrameWork(c, frame++, elapsed);
        benchmark::DoNotOptimize(c.getViewProjectionMatrix());
        benchmark::ClobberMemory();
    }
    state.SetLabel(cameraBehaviorName(behavior));
}

BENCHMARK(cameraFrame)->DenseRange(0, 3)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
