// The vertex weights of a model at the vertex limit, four bones a vertex:
// what the weighted export adds over the plain one once the bindings ran.
#include <benchmark/benchmark.h>

#include <string>

#include "memhost/memory_scene.h"
#include "model/export_model.h"
#include "model/name_field.h"
#include "skeleton/joint_lookup.h"
#include "skeleton/vertex_weights.h"

namespace {

void BM_WeighVertices(benchmark::State& state) {
    const int jointCount = 64;
    const int vertexCount = 65534;
    MemScene scene;
    ExportModel model(&scene);
    // Entry j of influenceBoneNames repeats the name of joint j, so a position means the same bone
    // in both lists.
    for (int j = 0; j < jointCount; ++j) {
        ExportJoint& joint = model.joints.emplace_back();
        CopyName(joint.name, ("Bone " + std::to_string(j)).c_str());
        VertexBoneName entry;
        CopyName(entry.name, joint.name);
        model.influenceBoneNames.push_back(entry);
    }
    for (int v = 0; v < vertexCount; ++v) {
        ExportVertex& vertex = model.vertices.emplace_back();
        vertex.boneId = static_cast<std::uint8_t>(v % jointCount);
        VertexInfluences& influences = model.vertexInfluences.emplace_back();
        const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
        // One factor scales all four weights of a vertex, so their ratios stay 4:3:2:1 while the
        // sum varies from about 1 (v % 7 is 0) to about 1.006 (v % 7 is 6).
        for (int k = 0; k < 4; ++k)
            influences.weights[k] = weights[k] * (1.0f + 0.001f * float(v % 7));
        // The three further bones follow boneId and wrap at the last joint, so the four always
        // differ: vertex 63 has boneId 63 and bones 0, 1 and 2.
        for (int k = 0; k < 3; ++k)
            influences.bones[k] = std::uint32_t((v + k + 1) % jointCount);
    }
    // The lookup is built inside the loop, so its cost is part of each timed iteration; filling
    // the model is not.
    for (auto _ : state) {
        JointLookup lookup(model);
        benchmark::DoNotOptimize(WeighVertices(model, lookup).data());
    }
}
BENCHMARK(BM_WeighVertices)->Unit(benchmark::kMicrosecond);

} // namespace
