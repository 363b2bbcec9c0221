// Simplification to fit against reading: the generated large model
// (tests/support/large_model.h, 149412 triangles in four meshes, one skinned) read
// through assimp in its child process, as the converter reads it, then
// simplified to the file's 65534 triangles. Both are timed in every
// iteration; the benchmark's time is the simplification, and
// simplify_per_read says how it compares with the read of the same model
// (below 1: simplifying costs less than reading).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "import/reading/isolated_reading.h"
#include "import/fitting/mesh_simplification.h"
#include "support/large_model.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void BM_SimplifyToFit(benchmark::State& state) {
    const std::string dir = "/tmp/ms3dexport-bench-" + std::to_string(getpid());
    const std::string made = "mkdir -p '" + dir + "'";
    if (std::system(made.c_str()) != 0) {
        state.SkipWithError("cannot make the model's directory");
        return;
    }
    const LargeModelFile model = WriteLargeModel(dir);
    double reading = 0, simplifying = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Clock::time_point readStart = Clock::now();
        ImportedScene scene;
        std::string error;
        const bool read = ReadSceneIsolated(model.path, scene, &error);
        reading += Seconds(readStart);
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError(error.c_str());
            break;
        }
        const Clock::time_point simplifyStart = Clock::now();
        const SimplificationOutcome outcome = SimplifyToFit(scene, 65534, true);
        simplifying += Seconds(simplifyStart);
        if (!outcome.Fits())
            state.SkipWithError("the model does not fit");
        benchmark::DoNotOptimize(scene.meshes.data());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["read_ms"] = 1000 * reading / runs;
    state.counters["simplify_ms"] = 1000 * simplifying / runs;
    state.counters["simplify_per_read"] = simplifying / reading;
    const std::string removed = "rm -rf '" + dir + "'";
    if (std::system(removed.c_str()) != 0)
        state.SkipWithError("cannot remove the model's directory");
}
BENCHMARK(BM_SimplifyToFit)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
