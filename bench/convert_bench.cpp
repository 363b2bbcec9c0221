// The converter end to end on a real file: Testwuson.X (one mesh of 11196
// corners welded to 2186 vertices, 3732 triangles) read in a child process,
// mapped onto the in-memory host and exported with --geometry --materials,
// as the program does it. The read alone shows what the child costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>

#include "import/reading/isolated_reading.h"
#include "tools/export_command.h"

namespace {

const std::string kFixture = std::string(MS3D_MODELS_DIR) + "/x/Testwuson.X";

std::string OutputPath() { return "/tmp/ms3dexport-bench-" + std::to_string(getpid()) + ".ms3d"; }

void BM_ConvertFixture(benchmark::State& state) {
    const std::string output = OutputPath();
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status = RunExportCommand({"--geometry", "--materials", kFixture, output}, out, err);
        if (status != kExitWritten)
            state.SkipWithError(err.str().c_str());
    }
    std::remove(output.c_str());
}
BENCHMARK(BM_ConvertFixture)->Unit(benchmark::kMillisecond);

void BM_ReadFixtureIsolated(benchmark::State& state) {
    for (auto _ : state) {
        ImportedScene scene;
        std::string error;
        if (!ReadSceneIsolated(kFixture, scene, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(scene.meshes.data());
    }
}
BENCHMARK(BM_ReadFixtureIsolated)->Unit(benchmark::kMillisecond);

} // namespace
