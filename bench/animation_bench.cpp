// A long animation through the plug-in's entry point: 250 bones with rotation
// and position keys on every frame for 1000 frames, found once through the
// transform controller's next-key search and once through Euler XYZ and
// Position XYZ float tracks.
//
// The skeleton is a root with chains of ten bones below it (at most eleven
// deep). With relative:0 each bone's keys are its world transform (baked
// animation: one keyed evaluation per host query); with relative:1 they are
// relative to its parent, as a character rig holds them, and the in-memory
// host composes the whole chain above a bone at every query, which costs
// more than the export's own work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

#include "host/decomp.h"
#include "host/win32_standin.h"
#include "memhost/memory_scene.h"
#include "model/export_options.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/options_dialog.h"

namespace {

const int kBones = 250;
const int kFrames = 1000;
const int kChainLength = 10;
const int kTicksPerFrame = 160;

enum class KeySource { NextKeySearch = 0, FloatTracks = 1 };

// Three float tracks below an XYZ controller, with keys at every frame.
MemControl* KeyedXYZ(MemScene& scene, SClass_ID superClass, Class_ID classId, float phase) {
    MemControl* xyz = scene.MakeControl(superClass, classId);
    for (int axis = 0; axis < 3; ++axis) {
        MemFloatTrack* track = scene.MakeFloatTrack();
        for (int f = 0; f < kFrames; ++f)
            track->AddKey(f * kTicksPerFrame, 0.2f * std::sin(0.05f * float(f) + phase + float(axis)));
        xyz->AddSub(track);
    }
    return xyz;
}

std::unique_ptr<MemScene> BuildAnimatedSkeleton(KeySource source, bool relative) {
    auto scene = std::make_unique<MemScene>();
    scene->SetTime(kTicksPerFrame, 30, 0, (kFrames - 1) * kTicksPerFrame);
    MemNode* previous = nullptr;
    MemNode* root = nullptr;
    std::map<MemNode*, Point3> worldOffset;
    for (int b = 0; b < kBones; ++b) {
        MemNode* parent = b == 0 ? nullptr : (b - 1) % kChainLength == 0 ? root : previous;
        const float phase = 0.37f * float(b);
        const Point3 localOffset = b == 0 ? Point3(0, 0, 10) : Point3(0.1f * float(b % 7), 0, 1);
        const Point3 offset = relative || !parent ? localOffset : worldOffset[parent] + localOffset;
        MemNode& bone = scene->AddNode("Bone" + std::to_string(b), parent);
        bone.SetObject(scene->MakeBoneObject()).SetNodeTM(TransMatrix(offset)).SetRelativeToParent(relative && parent);
        worldOffset[&bone] = offset;
        for (int f = 0; f < kFrames; ++f) {
            const float t = 0.05f * float(f) + phase;
            bone.SetEulerRotationKey(f * kTicksPerFrame, 0.3f * std::sin(t), 0.2f * std::cos(t),
                                     0.1f * std::sin(2 * t));
            bone.SetPositionKey(f * kTicksPerFrame, offset + Point3(0.01f * std::sin(t), 0, 0.01f * std::cos(t)));
        }
        MemTMController* controller = scene->MakeTMController();
        if (source == KeySource::NextKeySearch) {
            for (int f = 0; f < kFrames; ++f)
                controller->AddRotationKeyTimes({f * kTicksPerFrame}).AddPositionKeyTimes({f * kTicksPerFrame});
        } else {
            controller->SetRotationController(KeyedXYZ(*scene, CTRL_ROTATION_CLASS_ID, EULER_CONTROL_CLASS_ID, phase))
                .SetPositionController(KeyedXYZ(*scene, CTRL_POSITION_CLASS_ID, IPOS_CONTROL_CLASS_ID, phase));
        }
        bone.SetTMController(controller);
        if (b == 0)
            root = &bone;
        previous = &bone;
    }
    return scene;
}

HINSTANCE BenchModule() {
    static char module;
    return reinterpret_cast<HINSTANCE>(&module);
}

// The scene of one benchmark variant, built once per process and shared by
// the export and its floor.
MemScene& AnimatedSkeleton(const benchmark::State& state) {
    static std::unique_ptr<MemScene> scenes[2][2];
    std::unique_ptr<MemScene>& scene = scenes[state.range(0)][state.range(1)];
    if (!scene)
        scene = BuildAnimatedSkeleton(static_cast<KeySource>(state.range(0)), state.range(1) != 0);
    scene->MakeCurrent();
    return *scene;
}

// The times of every key below anim, read from its float tracks.
void QueryTrackKeys(Animatable* anim, float& sink) {
    for (int i = 0; i < anim->NumSubs(); ++i) {
        Animatable* sub = anim->SubAnim(i);
        if (!sub)
            continue;
        if (IKeyControl* track =
                sub->ClassID() == HYBRIDINTERP_FLOAT_CLASS_ID ? GetKeyControlInterface(sub) : nullptr) {
            for (int k = 0; k < track->GetNumKeys(); ++k) {
                IBezFloatKey key;
                track->GetKey(k, &key);
                sink += float(key.time);
            }
        } else {
            QueryTrackKeys(sub, sink);
        }
    }
}

// The key times the bone's controller reports: its next-key search for
// rotation and position keys, then, when it knows none, its float tracks.
void QueryKeyTimes(INode* bone, float& sink) {
    Control* controller = bone->GetTMController();
    bool any = false;
    for (DWORD kind : {DWORD(NEXTKEY_ROT), DWORD(NEXTKEY_POS)}) {
        TimeValue t = -1, found = 0, first = 0;
        for (int k = 0; controller->GetNextKeyTime(t, NEXTKEY_RIGHT | kind, found); ++k) {
            if (k > 0 && found == first)
                break;
            if (k == 0)
                first = found;
            any = true;
            sink += float(found);
            t = found;
        }
    }
    if (!any)
        QueryTrackKeys(bone, sink);
}

// The four scenes of the long animation: keys found by the next-key search
// or in float tracks, each bone keyed to the world or to its parent.
void FourScenes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"float_tracks", "relative"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
    b->Unit(benchmark::kMillisecond);
}

// The floor under the export of the long animation: the host queries that
// export makes, made directly, without the exporter. Every bone's key times
// as its controller reports them, its transform and its parent's at every key
// time, and the rotation of the bone's transform relative to its parent
// decomposed there. Compare BM_ExportLongAnimation with this plus
// BM_FwriteSameBytes of its 8 MB file.
void BM_HostKeyFloor(benchmark::State& state) {
    MemScene& scene = AnimatedSkeleton(state);
    std::vector<INode*> bones;
    for (int b = 0; b < kBones; ++b)
        bones.push_back(scene.GetINodeByName(("Bone" + std::to_string(b)).c_str()));
    float sink = 0;
    for (auto _ : state) {
        for (INode* bone : bones) {
            QueryKeyTimes(bone, sink);
            INode* parent = bone->GetParentNode();
            const bool rooted = parent && !parent->IsRootNode();
            for (int f = 0; f < kFrames; ++f) {
                const TimeValue t = f * kTicksPerFrame;
                const Matrix3 nodeToWorld = bone->GetNodeTM(t);
                const Matrix3 local = rooted ? nodeToWorld * Inverse(parent->GetNodeTM(t)) : nodeToWorld;
                AffineParts parts;
                decomp_affine(local, &parts);
                float angles[3];
                QuatToEuler(parts.q, angles);
                sink += angles[0];
            }
        }
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_HostKeyFloor)->Apply(FourScenes);

void BM_ExportLongAnimation(benchmark::State& state) {
    MemScene* scene = &AnimatedSkeleton(state);

    DllMain(BenchModule(), DLL_PROCESS_ATTACH, nullptr);
    const MessageBoxPresenter previous = SetMessageBoxPresenter([](const char*, const char*, UINT) {});
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ms3dexport-bench-anim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "animation.ms3d").string();
    CMs3dExporter exporter;
    for (auto _ : state) {
        SetDialogActions({ClickOn(IDC_BONES), ClickOn(IDC_ANIMATION), ClickOn(IDC_EXPORT)});
        exporter.DoExport(path.c_str(), scene->GetExpInterface(), scene);
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    state.counters["file_bytes"] = error ? 0.0 : double(size);
    std::filesystem::remove_all(dir, error);
    SetMessageBoxPresenter(previous);
}
BENCHMARK(BM_ExportLongAnimation)->Apply(FourScenes);

} // namespace
