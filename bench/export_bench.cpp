// A whole export at the model's limits (65534 vertices, 65534 triangles, 128
// textured standard materials) through the plug-in's entry point, against the
// cost of writing a file of the same size with one fwrite; and exports of
// many meshes with as many distinct materials, whose cost should grow
// linearly with their number.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

#include "memhost/memory_scene.h"
#include "host/win32_standin.h"
#include "model/export_options.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/options_dialog.h"

namespace {

const int kMaxVertices = 65534;
const int kMaxTriangles = 65534;
const int kMaterials = 128;

// A wavy triangle strip of n vertices and n - 2 triangles (fewer when asked),
// with one texture vertex per vertex.
Mesh StripMesh(int vertexCount, int triangleCount, float offset) {
    Mesh mesh;
    mesh.setNumVerts(vertexCount);
    mesh.setNumTVerts(vertexCount);
    for (int k = 0; k < vertexCount; ++k) {
        const float x = float(k / 2);
        const float y = float(k % 2);
        mesh.verts[k] = Point3(x, y + offset, 0.25f * std::sin(0.1f * x));
        mesh.tVerts[k] = UVVert(x / float(vertexCount), y, 0);
    }
    mesh.setNumFaces(triangleCount);
    mesh.setNumTVFaces(triangleCount);
    for (int f = 0; f < triangleCount; ++f) {
        const DWORD a = DWORD(f % (vertexCount - 2));
        const DWORD corners[3] = {a, a + 1 + (a & 1), a + 2 - (a & 1)}; // same winding along the strip
        for (int c = 0; c < 3; ++c) {
            mesh.faces[f].v[c] = corners[c];
            mesh.tvFace[f].t[c] = corners[c];
        }
        mesh.faces[f].smGroup = 1u << (f / 64 % 3);
    }
    return mesh;
}

// 128 meshes, one material each, together exactly at both limits; the mesh
// nodes in order.
std::vector<MemNode*> BuildLargestScene(MemScene& scene) {
    std::vector<MemNode*> meshes;
    for (int i = 0; i < kMaterials; ++i) {
        const int vertices = kMaxVertices / kMaterials + (i < kMaxVertices % kMaterials ? 1 : 0);
        const int triangles = kMaxTriangles / kMaterials + (i < kMaxTriangles % kMaterials ? 1 : 0);
        MemStdMat* material = scene.MakeStdMat("Material " + std::to_string(i));
        const std::string map = "C:\\textures\\set " + std::to_string(i / 16) + "\\tile" + std::to_string(i) + ".png";
        material->SetDiffuse(Color(0.2f, 0.4f, 0.6f)).SetShinStr(0.25f);
        material->SetSubTexmap(ID_DI, scene.MakeBitmapTex(map.c_str()));
        meshes.push_back(&scene.AddNode("Mesh " + std::to_string(i))
                              .SetObject(scene.MakeMeshObject(StripMesh(vertices, triangles, 2.0f * float(i))))
                              .SetMaterial(material));
    }
    return meshes;
}

// A chain of 64 bones, and on every mesh a Skin modifier binding each vertex
// to four of them (0.4, 0.3, 0.2 and 0.1).
void AddSkins(MemScene& scene, const std::vector<MemNode*>& meshes) {
    const int boneCount = 64;
    std::vector<MemNode*> bones;
    for (int b = 0; b < boneCount; ++b)
        bones.push_back(&scene.AddNode("Bone " + std::to_string(b), b > 0 ? bones.back() : nullptr)
                             .SetObject(scene.MakeBoneObject())
                             .SetNodeTM(TransMatrix(Point3(float(b), 100.0f, 0.0f))));
    for (MemNode* mesh : meshes) {
        MemSkin* skin = scene.MakeSkin();
        for (MemNode* bone : bones)
            skin->AddBone(bone);
        MemSkinContext& context = skin->Context(mesh);
        const int points = static_cast<TriObject*>(mesh->EvalWorldState(0).obj->ConvertToType(0, triObjectClassID))
                               ->GetMesh()
                               .numVerts;
        for (int v = 0; v < points; ++v)
            context.AddPoint({{v % boneCount, 0.4f},
                              {(v + 1) % boneCount, 0.3f},
                              {(v + 2) % boneCount, 0.2f},
                              {(v + 3) % boneCount, 0.1f}});
        mesh->AddModifier(skin);
    }
}

// A directory of its own under the system's temporary directory, removed
// with its content at the end.
struct BenchDir {
    std::filesystem::path path;
    BenchDir() {
        path = std::filesystem::temp_directory_path() / ("ms3dexport-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~BenchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void ExportOnce(CMs3dExporter& exporter, MemScene& scene, const std::string& path) {
    // Geometric objects, then materials (enabled by the first), then Export.
    SetDialogActions({ClickOn(IDC_GEOMETRY), ClickOn(IDC_MATERIALS), ClickOn(IDC_EXPORT)});
    exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene);
}

// The process's peak resident size so far, in kilobytes (Linux units).
double PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
}

// The page faults the process has taken so far: memory the system had to
// hand over afresh.
double PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt + usage.ru_majflt);
}

HINSTANCE BenchModule() {
    static char module;
    return reinterpret_cast<HINSTANCE>(&module);
}

void BM_ExportLargest(benchmark::State& state) {
    DllMain(BenchModule(), DLL_PROCESS_ATTACH, nullptr);
    const MessageBoxPresenter previous = SetMessageBoxPresenter([](const char*, const char*, UINT) {});
    MemScene scene;
    BuildLargestScene(scene);
    BenchDir dir;
    const std::string path = (dir.path / "largest.ms3d").string();
    CMs3dExporter exporter;

    // The process's peak only grows, so the growth over the peak before the
    // first export of the process is the export's own peak on top of the
    // scene. The framework runs this function several times; only the first
    // run sets the baseline.
    static const double peakBeforeFirstExport = PeakResidentKilobytes();
    const double faultsBefore = PageFaults();
    for (auto _ : state)
        ExportOnce(exporter, scene, path);
    state.counters["export_peak_kB"] = PeakResidentKilobytes() - peakBeforeFirstExport;
    state.counters["page_faults"] = benchmark::Counter(PageFaults() - faultsBefore, benchmark::Counter::kAvgIterations);

    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    state.counters["file_bytes"] = error ? 0.0 : double(size);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(error ? 0 : size));
    SetMessageBoxPresenter(previous);
}
BENCHMARK(BM_ExportLargest)->Unit(benchmark::kMillisecond);

// The largest export skinned over 64 bones, one joint per vertex
// (weights:0) or four with their weights (weights:1): compare the two from
// one run.
void BM_ExportLargestSkinned(benchmark::State& state) {
    const bool weights = state.range(0) != 0;
    DllMain(BenchModule(), DLL_PROCESS_ATTACH, nullptr);
    const MessageBoxPresenter previous = SetMessageBoxPresenter([](const char*, const char*, UINT) {});
    MemScene scene;
    AddSkins(scene, BuildLargestScene(scene));
    BenchDir dir;
    const std::string path = (dir.path / "skinned.ms3d").string();
    CMs3dExporter exporter;
    const double faultsBefore = PageFaults();
    for (auto _ : state) {
        std::vector<DialogAction> clicks = {ClickOn(IDC_GEOMETRY), ClickOn(IDC_MATERIALS), ClickOn(IDC_BONES)};
        if (weights)
            clicks.push_back(ClickOn(IDC_VERTEX_WEIGHTS));
        clicks.push_back(ClickOn(IDC_EXPORT));
        SetDialogActions(std::move(clicks));
        exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene);
    }
    state.counters["page_faults"] = benchmark::Counter(PageFaults() - faultsBefore, benchmark::Counter::kAvgIterations);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    state.counters["file_bytes"] = error ? 0.0 : double(size);
    SetMessageBoxPresenter(previous);
}
BENCHMARK(BM_ExportLargestSkinned)->ArgName("weights")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor under the export: the same number of bytes written with one
// fwrite into a new file.
void BM_FwriteSameBytes(benchmark::State& state) {
    DllMain(BenchModule(), DLL_PROCESS_ATTACH, nullptr);
    const MessageBoxPresenter previous = SetMessageBoxPresenter([](const char*, const char*, UINT) {});
    MemScene scene;
    BuildLargestScene(scene);
    BenchDir dir;
    const std::string exported = (dir.path / "largest.ms3d").string();
    CMs3dExporter exporter;
    ExportOnce(exporter, scene, exported);
    SetMessageBoxPresenter(previous);

    std::error_code error;
    const std::vector<char> bytes(std::size_t(std::filesystem::file_size(exported, error)), 'x');
    if (error || bytes.empty()) {
        state.SkipWithError("the export wrote no file");
        return;
    }
    const std::string path = (dir.path / "same.bin").string();
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            state.SkipWithError("cannot create the file");
            break;
        }
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    state.counters["file_bytes"] = double(bytes.size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);

// n one-triangle meshes, each with a material of its own. Past the 128th
// material the file's signed material index wraps and material conversion
// answers out of range (its boxes are swallowed here); every material is
// still listed, looked up and written.
void BM_ExportManyMaterials(benchmark::State& state) {
    DllMain(BenchModule(), DLL_PROCESS_ATTACH, nullptr);
    const MessageBoxPresenter previous = SetMessageBoxPresenter([](const char*, const char*, UINT) {});
    const int count = int(state.range(0));
    MemScene scene;
    for (int i = 0; i < count; ++i) {
        MemStdMat* material = scene.MakeStdMat("Material " + std::to_string(i));
        material->SetDiffuse(Color(0.2f, 0.4f, 0.6f));
        scene.AddNode("Mesh " + std::to_string(i))
            .SetObject(scene.MakeMeshObject(StripMesh(3, 1, float(i))))
            .SetMaterial(material);
    }
    BenchDir dir;
    const std::string path = (dir.path / "materials.ms3d").string();
    CMs3dExporter exporter;
    for (auto _ : state)
        ExportOnce(exporter, scene, path);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    state.counters["file_bytes"] = error ? 0.0 : double(size);
    state.SetComplexityN(count);
    SetMessageBoxPresenter(previous);
}
BENCHMARK(BM_ExportManyMaterials)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
