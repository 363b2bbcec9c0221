// The preview against the conversion it follows: Testwuson.X (37 bones, three
// clips) converted with --clip all, then its sheet drawn from the written
// file (the rest pose and 13 frames: read back in a child process, posed,
// drawn off-screen, encoded as PNG). Both are timed in each iteration, so
// that preview_per_conversion compares them under the same load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tools/export_command.h"

namespace {

const std::string kFixture = std::string(MS3D_MODELS_DIR) + "/x/Testwuson.X";

double SecondsOf(const std::vector<std::string>& args, benchmark::State& state) {
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    if (RunExportCommand(args, out, err) != kExitWritten)
        state.SkipWithError(err.str().c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PreviewAgainstConversion(benchmark::State& state) {
    const std::string stem = "/tmp/ms3dexport-bench-" + std::to_string(getpid());
    const std::string model = stem + ".ms3d", sheet = stem + ".png";
    double conversion = 0, preview = 0;
    for (auto _ : state) {
        conversion += SecondsOf({"--clip", "all", kFixture, model}, state);
        preview += SecondsOf({"--preview", sheet, model}, state);
    }
    const double n = double(state.iterations());
    state.counters["conversion_ms"] = conversion / n * 1e3;
    state.counters["preview_ms"] = preview / n * 1e3;
    state.counters["preview_per_conversion"] = conversion > 0 ? preview / conversion : 0;
    std::remove(model.c_str());
    std::remove(sheet.c_str());
}
BENCHMARK(BM_PreviewAgainstConversion)->Unit(benchmark::kMillisecond);

} // namespace
