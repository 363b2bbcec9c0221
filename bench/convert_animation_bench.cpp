// The converter on animation: Testwuson.X's clip Wuson_Walk end to end as the
// program runs it, and a synthetic scene of 128 bones keyed on every one of
// 2000 frames (read scene to file: planning, host scene, export), with the
// exporter's two key stages on that scene measured apart: the next-key
// search (key time collection) and key evaluation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "geometry/node_collector.h"
#include "host/win32_standin.h"
#include "import/hosting/host_scene.h"
#include "import/skeleton/skeleton_plan.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/options_dialog.h"
#include "skeleton/joint_pose.h"
#include "skeleton/key_times.h"
#include "tools/export_command.h"

namespace {

const int kBones = 128;
const int kFrames = 2000;
const int kFramesPerSecond = 30;

std::string OutputPath(const char* what) {
    return "/tmp/ms3dexport-bench-" + std::string(what) + "-" + std::to_string(getpid()) + ".ms3d";
}

void ConvertWusonWalk(benchmark::State& state) {
    const std::string input = std::string(MS3D_MODELS_DIR) + "/x/Testwuson.X";
    const std::string output = OutputPath("walk");
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunExportCommand({"--all", "--clip", "Wuson_Walk", input, output}, out, err) != kExitWritten)
            state.SkipWithError(err.str().c_str());
    }
    std::remove(output.c_str());
}

SourceMatrix Translation(float x, float y, float z) {
    SourceMatrix m;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

// Eight chains of sixteen bones under the root, each chain's first bone
// turned at rest and moving (so it gets a carrier); every bone turns on
// every frame. One skinned strip, two vertices per bone.
ImportedScene SyntheticScene() {
    ImportedScene scene;
    scene.nodes.push_back(ImportedNode{"root", -1, SourceMatrix{}, {}, false});
    ImportedMesh strip;
    strip.name = "strip";
    ImportedClip clip;
    clip.name = "wave";
    clip.durationSeconds = double(kFrames - 1) / kFramesPerSecond;
    for (int b = 0; b < kBones; ++b) {
        const bool chainStart = b % 16 == 0;
        ImportedNode node;
        node.name = "bone" + std::to_string(b);
        node.parent = chainStart ? 0 : static_cast<std::int32_t>(scene.nodes.size()) - 1;
        node.nodeToParent = chainStart ? Translation(float(b / 16), 0, 0) : Translation(0, 0.25f, 0);
        if (chainStart) { // a quarter turn about y
            node.nodeToParent.m[0][0] = 0, node.nodeToParent.m[0][2] = 1;
            node.nodeToParent.m[2][0] = -1, node.nodeToParent.m[2][2] = 0;
        }
        const auto index = static_cast<std::int32_t>(scene.nodes.size());
        scene.nodes.push_back(node);

        ImportedChannel channel;
        channel.node = index;
        for (int f = 0; f < kFrames; ++f) {
            const double seconds = double(f) / kFramesPerSecond;
            const float angle = 0.3f * std::sin(0.05f * float(f) + float(b));
            channel.rotations.push_back({seconds, {std::cos(angle / 2), std::sin(angle / 2), 0, 0}});
            if (chainStart)
                channel.positions.push_back({seconds, {float(b / 16), 0.1f * std::sin(0.02f * float(f)), 0}});
        }
        clip.channels.push_back(channel);

        // Bind pose: the bone's world place, here a plain offset.
        const float x = float(b / 16), y = 0.25f * float(b % 16);
        const auto first = static_cast<std::uint32_t>(strip.positions.size());
        strip.positions.push_back({x - 0.1f, y, 0});
        strip.positions.push_back({x + 0.1f, y, 0});
        strip.triangles.push_back({first, first + 1, first + (b % 16 == 15 ? 0u : 2u)});
        ImportedSkinBone bone;
        bone.name = node.name;
        bone.node = index;
        bone.meshToBone = {1, 0, 0, -x, 0, 1, 0, -y, 0, 0, 1, 0};
        bone.weights = {{first, 1}, {first + 1, 1}};
        strip.skin.push_back(bone);
    }
    // The strip's last triangles name vertices past the end of a chain's
    // last bone; keep every index inside the mesh.
    for (auto& triangle : strip.triangles)
        for (auto& v : triangle)
            v = v % static_cast<std::uint32_t>(strip.positions.size());
    scene.meshes.push_back(strip);
    scene.nodes.push_back(ImportedNode{"strip", 0, SourceMatrix{}, {0}, false});
    scene.materials.push_back(ImportedMaterial{});
    scene.clips.push_back(clip);
    return scene;
}

const HINSTANCE kBenchModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0xbe9c));

void ConvertSynthetic(benchmark::State& state) {
    const ImportedScene source = SyntheticScene();
    const std::string output = OutputPath("synthetic");
    DllMain(kBenchModule, DLL_PROCESS_ATTACH, nullptr);
    for (auto _ : state) {
        MemScene scene;
        const SkeletonPlan plan = PlanSkeleton(source, {0}, kFramesPerSecond);
        BuildHostScene(source, scene, &plan, kFramesPerSecond);
        SetDialogActions({ClickOn(IDC_ALL)});
        CMs3dExporter exporter;
        exporter.DoExport(output.c_str(), scene.GetExpInterface(), &scene);
    }
    std::remove(output.c_str());
}

// The synthetic scene in the host, its joints collected as the export
// collects them, for the stage benchmarks.
struct SyntheticExport {
    ImportedScene source = SyntheticScene();
    SkeletonPlan plan = PlanSkeleton(source, {0}, kFramesPerSecond);
    MemScene scene;
    std::unique_ptr<ExportModel> model;
    ExportOptions options;
    const Matrix3 axisConversion = AxisConversion();
    KeyWalkState walk = {NoKeyTrack, 0};

    SyntheticExport() {
        BuildHostScene(source, scene, &plan, kFramesPerSecond);
        options.exportBones = true;
        options.exportAnimation = true;
        model = std::make_unique<ExportModel>(&scene);
        CollectNodes(&scene, *model, options, axisConversion);
    }

    KeyTimes TimesOf(const ExportJoint& joint) { return CollectKeyTimes(joint.node, model->animStart, walk); }
};

void BM_KeySearch(benchmark::State& state) {
    SyntheticExport synthetic;
    std::size_t keys = 0;
    for (auto _ : state) {
        keys = 0;
        for (const ExportJoint& joint : synthetic.model->joints) {
            const KeyTimes times = synthetic.TimesOf(joint);
            keys += times.rotation.size() + times.position.size();
        }
    }
    state.counters["keys"] = double(keys);
}
BENCHMARK(BM_KeySearch)->Unit(benchmark::kMillisecond);

void BM_KeyEvaluation(benchmark::State& state) {
    SyntheticExport synthetic;
    std::vector<KeyTimes> collected;
    for (const ExportJoint& joint : synthetic.model->joints)
        collected.push_back(synthetic.TimesOf(joint));
    const ExportModel& model = *synthetic.model;
    const KeyTiming timing{model.animStart, model.ticksPerFrame, model.frameRate};
    for (auto _ : state) {
        state.PauseTiming();
        synthetic.scene.TransformsChanged(); // nothing remembered from the last round
        state.ResumeTiming();
        for (std::size_t j = 0; j < collected.size(); ++j)
            EvaluateKeys(synthetic.model->joints[j], collected[j], timing, synthetic.axisConversion);
    }
}
BENCHMARK(BM_KeyEvaluation)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    benchmark::RegisterBenchmark("BM_ConvertFixture/Testwuson.X:Wuson_Walk", ConvertWusonWalk)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ConvertFixture/synthetic:128_bones_x_2000_frames", ConvertSynthetic)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
