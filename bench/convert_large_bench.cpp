// The converter on a large skinned model (bench/large_skinned_model.h: 20
// meshes, 100 bones, 4 weights per vertex, a 10 s clip) at 250000 and
// 1000000 triangles, against its floor: the same file read the way the
// program reads it (assimp in the forked child, the scene sent back) and
// nothing more. Each iteration times both, in CPU time of the program and
// its child together (getrusage), so that other work on the machine does
// not blur them; the benchmark's time is the conversion's, and
// convert_per_read compares the two from the same run (wall_per_read the
// same in wall-clock time). Measured on two cores: taskset -c 0,1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <sys/resource.h>
#include <unistd.h>

#include "import/reading/isolated_reading.h"
#include "large_skinned_model.h"
#include "tools/export_command.h"

namespace {

double Seconds(const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); }

// CPU time of this process and of its waited-for children so far.
double CpuSeconds() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return Seconds(self.ru_utime) + Seconds(self.ru_stime) + Seconds(children.ru_utime) + Seconds(children.ru_stime);
}

void BM_ConvertLarge(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ms3dexport-large-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = WriteLargeSkinnedModel(dir.string(), static_cast<std::size_t>(state.range(0)));
    const std::string output = (dir / "out.ms3d").string();
    using Clock = std::chrono::steady_clock;
    double reading = 0, converting = 0, readingWall = 0, convertingWall = 0;
    for (auto _ : state) {
        const Clock::time_point readWallStart = Clock::now();
        const double readStart = CpuSeconds();
        {
            ImportedScene scene;
            std::string error;
            if (!ReadSceneIsolated(input, scene, &error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            benchmark::DoNotOptimize(scene.meshes.data());
        }
        const double convertStart = CpuSeconds();
        const Clock::time_point convertWallStart = Clock::now();
        reading += convertStart - readStart;
        readingWall += std::chrono::duration<double>(convertWallStart - readWallStart).count();
        std::ostringstream out, err;
        const int status = RunExportCommand({"--all", input, output}, out, err);
        const double converted = CpuSeconds() - convertStart;
        convertingWall += std::chrono::duration<double>(Clock::now() - convertWallStart).count();
        converting += converted;
        state.SetIterationTime(converted);
        if (status != kExitWritten) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["read_ms"] = 1000 * reading / runs;
    state.counters["convert_per_read"] = reading > 0 ? converting / reading : 0;
    // The same in wall-clock time: below the CPU time's ratio where the
    // conversion keeps both cores busy.
    state.counters["wall_per_read"] = readingWall > 0 ? convertingWall / readingWall : 0;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
// A few iterations: a conversion of the larger model takes seconds.
BENCHMARK(BM_ConvertLarge)->Arg(250000)->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
