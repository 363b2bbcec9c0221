// How the converter's cost grows with its input: generated files
// (bench/scaling_inputs.h) at two sizes, the larger four times the smaller,
// converted end to end with --all as the program converts them (the file
// read by assimp in the forked child, the host scene built, the export
// written). Each pair should cost at most five times as much at four times
// the size.
//
// The time is CPU time, of the program and of its reading child together
// (getrusage), so that other work on the machine does not blur the growth;
// child_ms is the child's share (assimp's read and the plain records it
// sends back). A first conversion pays for the heap's growth, so each runs
// for at least 2 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

#include "scaling_inputs.h"
#include "tools/export_command.h"

namespace {

using InputWriter = std::string (*)(const std::string& directory, std::size_t size);

double Seconds(const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); }

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

void ConvertGenerated(benchmark::State& state, InputWriter write, const std::vector<std::string>& options = {"--all"}) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ms3dexport-scaling-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = write(dir.string(), static_cast<std::size_t>(state.range(0)));
    const std::string output = (dir / "out.ms3d").string();
    double childSeconds = 0;
    for (auto _ : state) {
        const double self = CpuSeconds(RUSAGE_SELF), children = CpuSeconds(RUSAGE_CHILDREN);
        std::ostringstream out, err;
        std::vector<std::string> args = options;
        args.insert(args.end(), {input, output});
        const int status = RunExportCommand(args, out, err);
        const double child = CpuSeconds(RUSAGE_CHILDREN) - children;
        state.SetIterationTime(CpuSeconds(RUSAGE_SELF) - self + child);
        childSeconds += child;
        if (status != kExitWritten) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.counters["child_ms"] =
        1000 * childSeconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// Nodes of one name: each needs a name of its own ("node_2", ...).
void BM_ConvertNames(benchmark::State& state) { ConvertGenerated(state, WriteSameNamedNodes); }
// Nodes of distinct names, each with a mesh.
void BM_ConvertNodes(benchmark::State& state) { ConvertGenerated(state, WriteDistinctNodes); }
// Animated nodes: every one a joint with its translation carrier, and a
// mesh bound to it.
void BM_ConvertAnimatedNodes(benchmark::State& state) { ConvertGenerated(state, WriteAnimatedNodes); }
// Materials, each of one triangle's mesh.
void BM_ConvertMaterials(benchmark::State& state) { ConvertGenerated(state, WriteManyMaterials); }
// Keys on one node (the file keeps a joint's first 65535), a skeleton
// alone: without a mesh, only bones and their keys are asked for.
void BM_ConvertKeys(benchmark::State& state) { ConvertGenerated(state, WriteKeyedNode, {"--bones", "--animation"}); }

BENCHMARK(BM_ConvertNames)->Arg(5000)->Arg(20000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNodes)->Arg(5000)->Arg(20000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertAnimatedNodes)->Arg(5000)->Arg(20000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertMaterials)->Arg(4000)->Arg(16000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertKeys)->Arg(250000)->Arg(1000000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

} // namespace
