// Vertex normals on a connected grid at the model's triangle limit: the
// per-vertex triangle lists against the plain full scan (which must give the
// same bits); and on a fan whose every triangle shares one vertex.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "support/full_scan_normals.h"
#include "geometry/vertex_normals.h"
#include "memhost/memory_scene.h"
#include "model/export_model.h"
#include "model/export_options.h"

namespace {

// A grid of quads split into two triangles each, with smoothing bytes that
// change in patches so that both equal and unequal neighbours occur.
void FillGrid(ExportModel& model, int triangleCount) {
    const int columns = 217;
    const int rows = (triangleCount / 2 + columns - 1) / columns;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            ExportVertex v;
            v.position[0] = float(x);
            v.position[1] = float((x * 7 + y * 3) % 5) * 0.1f;
            v.position[2] = float(y);
            model.vertices.push_back(v);
        }
    const std::uint8_t bytes[] = {0, 1, 2, 3, 0x10, 0x81};
    auto at = [&](int x, int y) { return std::uint16_t(y * (columns + 1) + x); };
    for (int q = 0; int(model.triangles.size()) < triangleCount; ++q) {
        const int x = q % columns, y = q / columns;
        ExportTriangle a, b;
        a.smoothingGroup = b.smoothingGroup = bytes[(x / 16 + y / 16) % 6];
        a.vertexIndices[0] = at(x, y);
        a.vertexIndices[1] = at(x + 1, y);
        a.vertexIndices[2] = at(x, y + 1);
        b.vertexIndices[0] = at(x + 1, y);
        b.vertexIndices[1] = at(x + 1, y + 1);
        b.vertexIndices[2] = at(x, y + 1);
        model.triangles.push_back(a);
        if (int(model.triangles.size()) < triangleCount)
            model.triangles.push_back(b);
    }
}

// One hub vertex shared by every triangle, the rim vertices around it; the
// smoothing bytes change every 16 triangles.
void FillFan(ExportModel& model, int triangleCount) {
    const int rim = triangleCount + 1;
    ExportVertex hub;
    hub.position[1] = 1;
    model.vertices.push_back(hub);
    for (int k = 0; k < rim; ++k) {
        const float angle = 6.2831855f * float(k) / float(rim);
        ExportVertex v;
        v.position[0] = std::cos(angle);
        v.position[2] = std::sin(angle);
        model.vertices.push_back(v);
    }
    const std::uint8_t bytes[] = {0, 1, 2, 3, 0x10, 0x81};
    for (int k = 0; k < triangleCount; ++k) {
        ExportTriangle t;
        t.smoothingGroup = bytes[k / 16 % 6];
        t.vertexIndices[0] = 0;
        t.vertexIndices[1] = std::uint16_t(k + 2);
        t.vertexIndices[2] = std::uint16_t(k + 1);
        model.triangles.push_back(t);
    }
}

// Normals of the model that fill builds, with the time per triangle.
void RunComputeNormals(benchmark::State& state, void (*fill)(ExportModel&, int)) {
    MemScene scene;
    ExportModel model(&scene);
    fill(model, int(state.range(0)));
    const ExportOptions options;
    for (auto _ : state) {
        ComputeNormals(model, options);
        benchmark::DoNotOptimize(model.triangles.data());
    }
    state.counters["per_triangle"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ComputeNormalsFan(benchmark::State& state) { RunComputeNormals(state, FillFan); }
BENCHMARK(BM_ComputeNormalsFan)->Arg(65532)->Unit(benchmark::kMillisecond);

void BM_ComputeNormals(benchmark::State& state) { RunComputeNormals(state, FillGrid); }
BENCHMARK(BM_ComputeNormals)->Arg(65534)->Unit(benchmark::kMillisecond);

void BM_ComputeNormalsFullScan(benchmark::State& state) {
    MemScene scene;
    ExportModel model(&scene);
    FillGrid(model, int(state.range(0)));
    for (auto _ : state) {
        FullScanNormals(model, false);
        benchmark::DoNotOptimize(model.triangles.data());
    }
    // The fast normals must be these, bit for bit.
    ExportModel fast(&scene);
    fast.vertices = model.vertices;
    fast.triangles = model.triangles;
    ComputeNormals(fast, ExportOptions());
    const bool same = std::memcmp(fast.triangles.data(), model.triangles.data(),
                                  model.triangles.size() * sizeof(ExportTriangle)) == 0;
    if (!same)
        state.SkipWithError("the fast normals differ from the full scan's");
    state.counters["bit_identical"] = same ? 1 : 0;
}
BENCHMARK(BM_ComputeNormalsFullScan)->Arg(65534)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
