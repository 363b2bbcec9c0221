// Skeleton assembly at the model's vertex limit: every vertex bound by name,
// some through redirects (so the host is asked for each vertex's node), and
// every joint's rest pose. Animation is off: key collection is not measured.
#include <benchmark/benchmark.h>

#include <string>

#include "geometry/node_collector.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "model/name_field.h"
#include "skeleton/skeleton_assembly.h"

namespace {

void BM_AssembleSkeleton(benchmark::State& state) {
    const int jointCount = 250;
    const int redirectCount = 100;
    const int vertexCount = 65534;

    ExportOptions options;
    options.exportBones = true;
    const Matrix3 axisConversion = AxisConversion();
    KeyWalkState walk = {NoKeyTrack, 0};
    MemScene scene;
    scene.SetTime(160, 30, 0, 960);
    std::vector<std::string> boneNames;
    for (int j = 0; j < jointCount; ++j) {
        boneNames.push_back("Bone" + std::to_string(j));
        scene.AddNode(boneNames.back())
            .SetObject(scene.MakeBoneObject())
            .SetNodeTM(TransMatrix(Point3(float(j), 0, 0)));
    }
    // Bones on top of the first ones: merged, each leaving a redirect.
    for (int r = 0; r < redirectCount; ++r) {
        boneNames.push_back("Twin" + std::to_string(r));
        scene.AddNode(boneNames.back())
            .SetObject(scene.MakeBoneObject())
            .SetNodeTM(TransMatrix(Point3(float(r), 0, 0)));
    }

    ExportModel model(&scene);
    CollectNodes(&scene, model, options, axisConversion);
    if (model.joints.size() != size_t(jointCount) || model.boneRedirects.size() != size_t(redirectCount)) {
        state.SkipWithError("unexpected skeleton");
        return;
    }
    for (int v = 0; v < vertexCount; ++v) {
        model.vertices.push_back(ExportVertex());
        VertexBoneName slot;
        CopyName(slot.name, boneNames[size_t(v) % boneNames.size()].c_str());
        model.vertexBoneNames.push_back(slot);
    }

    for (auto _ : state) {
        AssembleSkeleton(model, options, axisConversion, walk);
        benchmark::DoNotOptimize(model.vertices.data());
    }
}
BENCHMARK(BM_AssembleSkeleton)->Unit(benchmark::kMillisecond);

} // namespace
