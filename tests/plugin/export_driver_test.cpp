// The export driver: step order, options reset, the lower-cased file name,
// the result, and that nothing is lost or leaked when a stage fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

#include "support/assimp_oracle.h"
#include "support/counted_allocation.h"
#include "support/irrlicht_oracle.h"
#include "geometry/material_conversion.h"
#include "geometry/node_collector.h"
#include "geometry/vertex_normals.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "support/ms3d_file_reader.h"
#include "output/ms3d_writer.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/options_dialog.h"
#include "scenes/demo_scene.h"
#include "skeleton/skeleton_assembly.h"
#include "support/test_support.h"

namespace {

const HINSTANCE kTestModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7e57));

struct StageFailure : std::runtime_error {
    StageFailure() : std::runtime_error("stage failed") {}
};

// An export against an in-memory host, with its boxes recorded and a
// directory for the file.
class Driver : public ::testing::Test {
protected:
    Driver() {
        DllMain(kTestModule, DLL_PROCESS_ATTACH, nullptr);
        scene.SetTime(160, 30, 0, 960);
    }

    // Runs DoExport with these dialog clicks (none: the dialog is closed).
    int Export(const std::string& path, std::vector<DialogAction> clicks = {}) {
        SetDialogActions(std::move(clicks));
        CMs3dExporter exporter;
        return exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene);
    }

    MemScene scene;
    TempDir dir;
    BoxRecorder boxes;
};

} // namespace

TEST_F(Driver, WithNoOptionTickedWritesThe397BytesAndShowsZeroCounts) {
    BuildDemoScene(scene);
    const std::string path = dir / "demo.ms3d";
    EXPECT_EQ(Export(path, {ClickOn(IDC_EXPORT)}), 1);
    EXPECT_EQ(ReadFileBytes(path), EmptyExportBytes());
    EXPECT_TRUE(AssimpAccepts(path));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Done");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK);
    EXPECT_EQ(boxes.Boxes()[0].text, SummaryText(0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(LastMessageBoxOwner(), nullptr);
}

TEST_F(Driver, AClosedDialogExportsWithTheBoxesAsTheyStand) {
    BuildDemoScene(scene);
    const std::string path = dir / "closed.ms3d";
    EXPECT_EQ(Export(path, {ClickOn(IDC_GEOMETRY), CloseRequest()}), 1);
    const Ms3dFile file = ReadMs3dFile(path);
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_EQ(file.vertices.size(), 8u);
    EXPECT_EQ(file.groups.size(), 1u);
    EXPECT_TRUE(file.joints.empty());
}

// Options are the export's own: what one export ticked, the next one does
// not see.
TEST_F(Driver, EveryExportStartsWithAllOptionsClear) {
    BuildDemoScene(scene);
    SetDialogActions({ClickOn(IDC_SELECTED_BONES_ONLY), ClickOn(IDC_NO_SMOOTHING), ClickOn(IDC_ALL)});
    CMs3dExporter exporter;
    ASSERT_EQ(exporter.DoExport((dir / "all.ms3d").c_str(), scene.GetExpInterface(), &scene), 1);
    EXPECT_EQ(Export(dir / "none.ms3d", {ClickOn(IDC_EXPORT)}), 1);
    EXPECT_EQ(ReadFileBytes(dir / "none.ms3d"), EmptyExportBytes());
}

TEST_F(Driver, RunsTheOptionsDialogOwnedByTheHostWindowEvenWhenPromptsAreSuppressed) {
    BuildDemoScene(scene);
    SetDialogActions({ClickOn(IDC_BONES), ClickOn(IDC_EXPORT)});
    CMs3dExporter exporter;
    const std::string path = dir / "quiet.ms3d";
    EXPECT_EQ(exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene, TRUE, 0xffffffffu), 1);
    EXPECT_EQ(LastDialogRun().templateId, IDD_EXPORT_OPTIONS);
    EXPECT_EQ(LastDialogRun().parent, scene.GetMAXHWnd());
    const Ms3dFile file = ReadMs3dFile(path);
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_EQ(file.joints.size(), 2u);
    EXPECT_TRUE(file.vertices.empty());
}

TEST(AxisConversion, TurnsTheHostsZUpIntoTheFilesYUp) {
    const Matrix3 axisConversion = AxisConversion();
    Matrix3 expected(TRUE);
    expected.RotateX(-1.5707964f);
    EXPECT_TRUE(axisConversion == expected);
    const Point3 up = Point3(1, 2, 3) * axisConversion; // host Z-up to file Y-up: (x, z, -y)
    EXPECT_NEAR(up.x, 1, 1e-6);
    EXPECT_NEAR(up.y, 3, 1e-6);
    EXPECT_NEAR(up.z, -2, 1e-6);
}

TEST_F(Driver, LowerCasesTheFileNameButNotTheDirectories) {
    ASSERT_EQ(::mkdir((dir / "Dir").c_str(), 0755), 0);
    const char hostPath[] = "Dir/Robot.MS3D";
    const std::string path = dir / hostPath;
    const std::string before = path;
    EXPECT_EQ(Export(path), 1);
    EXPECT_EQ(path, before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Dir"});
    EXPECT_EQ(ReadFileBytes(dir / "Dir/robot.ms3d"), EmptyExportBytes());
}

TEST_F(Driver, LowerCasesOnlyAsciiLettersAfterTheLastSlashOrBackslash) {
    EXPECT_EQ(Export(dir / "Models\\Robot\xC4_1.MS3D"), 1);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Models\\robot\xC4_1.ms3d"});
}

TEST_F(Driver, FailedWriteReturns0AfterTheErrorBoxAndStillShowsTheSummary) {
    const std::string path = dir / "missing/robot.ms3d";
    EXPECT_EQ(Export(path), 0);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not write file:\n" + path);
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONERROR | MB_OK);
    EXPECT_EQ(boxes.Boxes()[1].caption, "Done");
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(Driver, DirectoryAsTargetIsLeftAsItWas) {
    ASSERT_EQ(::mkdir((dir / "robot.ms3d").c_str(), 0755), 0);
    WriteFileBytes(dir / "robot.ms3d/keep", {7});
    EXPECT_EQ(Export(dir / "robot.ms3d"), 0);
    EXPECT_EQ(ReadFileBytes(dir / "robot.ms3d/keep"), std::vector<std::uint8_t>{7});
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"robot.ms3d"});
    EXPECT_EQ(boxes.WithCaption("Error").size(), 1u);
    EXPECT_EQ(boxes.WithCaption("Done").size(), 1u);
}

// The whole demo scene as an independent reader sees it: the box's corners
// bound by height (file frame: Y up), the material with its bare map name,
// Spine's two rotation keys.
TEST_F(Driver, AllOptionsExportTheDemoSceneAsAssimpReadsIt) {
    BuildDemoScene(scene);
    const std::string path = dir / "all.ms3d";
    EXPECT_EQ(Export(path, {ClickOn(IDC_ALL)}), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, SummaryText(2, 8, 12, 1, 2, 0, 1));

    AssimpView view;
    ASSERT_TRUE(AssimpAccepts(path, &view));
    ASSERT_EQ(view.meshes.size(), 1u);
    const AssimpMesh& body = view.meshes[0];
    ASSERT_EQ(body.triangles, 12u);
    std::vector<std::string> boneOfCorner(body.positions.size());
    for (const AssimpBone& bone : body.bones) {
        for (const auto& weight : bone.weights) {
            EXPECT_EQ(weight.second, 1.0f);
            boneOfCorner.at(weight.first) += bone.name;
        }
    }
    for (std::size_t c = 0; c < body.positions.size(); ++c) {
        const float height = body.positions[c][1];
        EXPECT_EQ(boneOfCorner[c], height < 1.0f ? "Hip" : "Spine") << "corner " << c << " at " << height;
    }

    ASSERT_EQ(view.materials.size(), 1u);
    EXPECT_EQ(view.materials[0].name, "Skin");
    EXPECT_EQ(view.materials[0].texture, "body.png");
    // White: the diffuse bitmap stands in for the material's diffuse colour.
    EXPECT_EQ(view.materials[0].diffuse, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));

    EXPECT_TRUE(view.HasEdge("<MS3DJointRoot>", "Hip"));
    EXPECT_TRUE(view.HasEdge("Hip", "Spine"));
    ASSERT_EQ(view.channels.size(), 1u);
    EXPECT_EQ(view.channels[0].node, "Spine");
    EXPECT_EQ(view.channels[0].rotationKeys, 2u);
}

// "Vertex weights" ticked: the file a reader without the extension sees is
// the one written without it, and the extension after it holds each
// vertex's joints, as Irrlicht reads them.
TEST_F(Driver, VertexWeightsFollowTheFileAReaderWithoutThemSees) {
    BuildDemoScene(scene);
    scene.SetComment("the demo scene");
    const std::string single = dir / "single.ms3d";
    const std::string weighted = dir / "weighted.ms3d";
    ASSERT_EQ(Export(single, {ClickOn(IDC_BONES), ClickOn(IDC_ALL)}), 1);
    ASSERT_EQ(Export(weighted, {ClickOn(IDC_BONES), ClickOn(IDC_VERTEX_WEIGHTS), ClickOn(IDC_ALL)}), 1);

    const std::vector<std::uint8_t> before = ReadFileBytes(single);
    const std::vector<std::uint8_t> after = ReadFileBytes(weighted);
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    const Ms3dFile file = ParseMs3d(after);
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_TRUE(file.hasExtension);
    EXPECT_EQ(file.extension.modelComment, "the demo scene");
    ASSERT_EQ(file.extension.vertexWeights.size(), 8u);
    for (std::size_t v = 0; v < 8; ++v) {
        const FileVertexWeights& w = file.extension.vertexWeights[v];
        // Vertices 0 to 3 follow Hip (joint 0) alone, 4 to 7 Spine 0.7 and
        // Hip 0.3 (178.5 and 76.5 parts of 255, whose byte left over went
        // to Hip, the float 0.3 being a hair above 0.3).
        const std::array<std::int8_t, 3> ids =
            v < 4 ? std::array<std::int8_t, 3>{-1, -1, -1} : std::array<std::int8_t, 3>{0, -1, -1};
        const std::array<std::uint8_t, 3> weights =
            v < 4 ? std::array<std::uint8_t, 3>{255, 0, 0} : std::array<std::uint8_t, 3>{178, 77, 0};
        EXPECT_EQ(w.boneIds, ids) << v;
        EXPECT_EQ(w.weights, weights) << v;
    }

    const IrrlichtView irrlicht = ReadWithIrrlicht(weighted);
    ASSERT_TRUE(irrlicht.read);
    ASSERT_FALSE(irrlicht.vertices.empty());
    for (const IrrlichtVertex& vertex : irrlicht.vertices) {
        // The box spans heights 0.75 to 1.75; the upper corners blend.
        const bool upper = vertex.position[1] > 1.25f;
        const std::map<std::string, float> expected =
            upper ? std::map<std::string, float>{{"Hip", 77 / 255.0f}, {"Spine", 178 / 255.0f}}
                  : std::map<std::string, float>{{"Hip", 1.0f}};
        ASSERT_EQ(vertex.weights.size(), expected.size());
        for (const auto& weight : expected)
            EXPECT_NEAR(vertex.weights.at(weight.first), weight.second, 1e-6f) << weight.first;
    }
}

// The stages by hand, so the model the file was written from can be compared
// with what Assimp reads, record by record.
TEST_F(Driver, TheDemoSceneFileAgreesWithItsModel) {
    BuildDemoScene(scene);
    ExportModel model(&scene);
    ExportOptions options;
    options.exportBones = options.exportAnimation = true;
    options.exportGeometry = options.exportMaterials = true;
    const Matrix3 axisConversion = AxisConversion();
    KeyWalkState walk = {NoKeyTrack, 0};
    CollectNodes(scene.GetExpInterface()->theScene, model, options, axisConversion);
    AssembleSkeleton(model, options, axisConversion, walk);
    ComputeNormals(model, options);
    ConvertMaterials(model);
    const std::string path = dir / "model.ms3d";
    ASSERT_TRUE(SaveFile(model, path.c_str()));
    EXPECT_TRUE(AssimpReadsModel(path, model));
}

namespace {

// The scene's walk throwing at the node-th node it meets.
template <class Failure>
class ThrowingWalk : public IScene {
public:
    ThrowingWalk(IScene& inner, int node, Failure failure) : inner(inner), failAt(node), failure(failure) {}
    int EnumTree(ITreeEnumProc* proc) override {
        Forward forward{this, proc, 0};
        return inner.EnumTree(&forward);
    }

private:
    struct Forward : ITreeEnumProc {
        Forward(ThrowingWalk* w, ITreeEnumProc* p, int s) : walk(w), proc(p), seen(s) {}
        int callback(INode* node) override {
            if (++seen == walk->failAt)
                throw walk->failure;
            return proc->callback(node);
        }
        ThrowingWalk* walk;
        ITreeEnumProc* proc;
        int seen;
    };
    IScene& inner;
    int failAt;
    Failure failure;
};

} // namespace

// An exception must never leave the plug-in: one reaching the host's runtime
// takes the host down with the user's scene. The export ends with a box
// saying why, returns 0, and the file that was there stays as it was.
TEST_F(Driver, AStageThatThrowsEndsTheExportWithABoxAndKeepsTheFile) {
    struct Case {
        const char* name;
        std::function<int(IScene&)> exportWith; // runs DoExport over a walk that throws
        const char* text;
    };
    auto over = [this](auto failure) {
        return [this, failure](IScene& inner) {
            ThrowingWalk<decltype(failure)> walk(inner, 3, failure); // after Hip and Spine, at Body
            ExpInterface failing;
            failing.theScene = &walk;
            SetDialogActions({ClickOn(IDC_ALL)});
            CMs3dExporter exporter;
            return exporter.DoExport((dir / "model.ms3d").c_str(), &failing, &scene);
        };
    };
    const Case cases[] = {
        {"bad_alloc", over(std::bad_alloc()), "Export failed: out of memory"},
        {"runtime_error", over(std::runtime_error("the disk is on fire")), "Export failed: the disk is on fire"},
        {"not an exception", over(42), "Export failed: unknown error"},
    };
    BuildDemoScene(scene);
    const std::vector<std::uint8_t> previous(1234, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir / "model.ms3d", previous);
        BoxRecorder recorded;
        EXPECT_EQ(c.exportWith(scene), 0);
        ASSERT_EQ(recorded.Boxes().size(), 1u);
        EXPECT_EQ(recorded.Boxes()[0].text, c.text);
        EXPECT_EQ(recorded.Boxes()[0].caption, "Error");
        EXPECT_EQ(recorded.Boxes()[0].type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(ReadFileBytes(dir / "model.ms3d"), previous);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
    }
    // The next export is not disturbed.
    EXPECT_EQ(Export(dir / "model.ms3d", {ClickOn(IDC_EXPORT)}), 1);
    EXPECT_EQ(ReadFileBytes(dir / "model.ms3d"), EmptyExportBytes());
}

// Even the summary box may fail; the file was written before it.
TEST_F(Driver, AnExceptionFromTheSummaryBoxEndsTheExportWithTheErrorBox) {
    BuildDemoScene(scene);
    std::vector<std::string> shown;
    SetMessageBoxPresenter([&shown](const char* text, const char* caption, UINT) {
        shown.push_back(std::string(caption) + ": " + text);
        if (std::string(caption) == "Done")
            throw StageFailure();
    });
    SetDialogActions({ClickOn(IDC_ALL)});
    CMs3dExporter exporter;
    const std::string path = dir / "late.ms3d";
    EXPECT_EQ(exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Error: Export failed: stage failed");
    EXPECT_TRUE(AssimpAccepts(path));
}

// Neither may the failure box itself let an exception out.
TEST_F(Driver, AFailureBoxThatThrowsStillLetsNothingOut) {
    BuildDemoScene(scene);
    SetMessageBoxPresenter([](const char*, const char*, UINT) { throw StageFailure(); });
    SetDialogActions({ClickOn(IDC_ALL)});
    CMs3dExporter exporter;
    EXPECT_EQ(exporter.DoExport((dir / "boxes.ms3d").c_str(), scene.GetExpInterface(), &scene), 0);
}

// A stage throws in the middle of its work (mesh conversion, from the box
// it raises for the second mesh's bad texture index, after the demo's bones,
// its mesh and that mesh's vertices went into the model): the export ends
// with its failure box, and everything it allocated is freed again.
TEST_F(Driver, AStageThrowingMidExportLeavesNothingAllocated) {
#if !MS3D_COUNT_ALLOCATIONS
    GTEST_SKIP() << "AddressSanitizer's leak check covers this build";
#else
    BuildDemoScene(scene);
    const Mesh badTexture = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 1}}, {{0, 0, 0}}, {{0, 0, 5}});
    scene.AddNode("Bad").SetObject(scene.MakeMeshObject(badTexture));
    const std::string path = dir / "thrown.ms3d";
    // Once through, so that whatever an export sets up for good (string
    // tables, the walk's caches) is there before counting.
    ASSERT_EQ(Export(path, {ClickOn(IDC_ALL)}), 1);
    std::remove(path.c_str());
    long atThrow = 0;
    SetMessageBoxPresenter([&atThrow](const char* text, const char*, UINT) {
        if (std::string(text) == "Found invalid tCoord index!") {
            atThrow = LiveAllocations();
            throw StageFailure();
        }
    });

    // Counted before any check: a failed check allocates its message.
    const long before = LiveAllocations();
    const int result = Export(path, {ClickOn(IDC_ALL)});
    const long after = LiveAllocations();
    EXPECT_EQ(result, 0);
    EXPECT_GT(atThrow, before); // the counter does see the export's lists
    EXPECT_EQ(after, before);
    EXPECT_TRUE(dir.Entries().empty());
#endif
}

// Every export turns its meshes from the host's Z up to the file's Y up.
TEST_F(Driver, MeshesComeOutTurnedFromZUpToYUp) {
    scene.AddNode("Tri").SetObject(
        scene.MakeMeshObject(MakeMesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, {{0, 1, 2, 1}}, {}, {})));
    const std::string path = dir / "axes.ms3d";
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Export(path, {ClickOn(IDC_ALL)}), 1);
        const Ms3dFile file = ReadMs3dFile(path);
        ASSERT_TRUE(file.read) << file.error;
        ASSERT_EQ(file.vertices.size(), 3u);
        const float host[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(file.vertices[i].position[0], host[i][0], 1e-5f) << i;
            EXPECT_NEAR(file.vertices[i].position[1], host[i][2], 1e-5f) << i;
            EXPECT_NEAR(file.vertices[i].position[2], -host[i][1], 1e-5f) << i;
        }
    }
}
