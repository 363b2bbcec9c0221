// The host scene built from source records: which nodes become meshes and
// dummies under which names, what is left out, and that the file then shows
// the source's world positions. Mirrored nodes are here too: their
// triangles must still face outward.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "import/hosting/host_scene.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "support/imported_records.h"
#include "support/ms3d_file_reader.h"
#include "support/test_support.h"
#include "support/vec3_near.h"
#include "tools/dialog_clicks.h"

namespace {

const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1a9));

// Exports scene with --geometry --materials to path; the boxes are recorded.
int ExportGeometry(MemScene& scene, const std::string& path) {
    DllMain(kModule, DLL_PROCESS_ATTACH, nullptr);
    ExportOptions wanted;
    wanted.exportGeometry = true;
    wanted.exportMaterials = true;
    std::string error;
    SetDialogActions(ClicksForOptions(wanted, false, &error));
    CMs3dExporter exporter;
    return exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene);
}

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

} // namespace

// ---- mirrored nodes --------------------------------------------------------

// A box under a node mirrored in x: every face and corner normal in the file
// points away from the box's centre, and assimp reads it so.
TEST(MirroredNode, BoxFacesStayOutward) {
    MemScene scene;
    Matrix3 mirrored = ScaleMatrix(Point3(-1, 1, 1));
    mirrored.SetTrans(Point3(5, 0, 0));
    scene.AddNode("Mirrored").SetObject(scene.MakeMeshObject(MakeBoxMesh(0.5f))).SetNodeTM(mirrored);
    TempDir dir;
    BoxRecorder boxes;
    ASSERT_EQ(ExportGeometry(scene, dir / "box.ms3d"), 1);
    const Ms3dFile file = ReadMs3dFile(dir / "box.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_EQ(file.triangles.size(), 12u);
    const Vec3 centre{5, 0, 0}; // host (5, 0, 0) is file (5, 0, -0)
    for (const FileTriangle& t : file.triangles) {
        const Vec3 a = file.vertices[t.vertexIndices[0]].position;
        const Vec3 b = file.vertices[t.vertexIndices[1]].position;
        const Vec3 c = file.vertices[t.vertexIndices[2]].position;
        const Vec3 outward =
            Minus({(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3}, centre);
        EXPECT_GT(Dot(Cross(Minus(b, a), Minus(c, a)), outward), 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(Dot(t.normals[k], Minus(file.vertices[t.vertexIndices[k]].position, centre)), 0.0f);
    }

    Assimp::Importer importer;
    const aiScene* read = importer.ReadFile(dir / "box.ms3d", 0);
    ASSERT_NE(read, nullptr) << importer.GetErrorString();
    ASSERT_EQ(read->mNumMeshes, 1u);
    const aiMesh& mesh = *read->mMeshes[0];
    ASSERT_NE(mesh.mNormals, nullptr);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        const aiVector3D a = mesh.mVertices[face.mIndices[0]], b = mesh.mVertices[face.mIndices[1]],
                         c = mesh.mVertices[face.mIndices[2]];
        const aiVector3D outward = (a + b + c) / 3.0f - aiVector3D(5, 0, 0);
        EXPECT_GT(((b - a) ^ (c - a)) * outward, 0.0f) << "face " << f;
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_GT(mesh.mNormals[face.mIndices[k]] * outward, 0.0f) << "face " << f;
    }
}

// The texture corners turn with the vertex corners: each corner keeps the
// UV its vertex had.
TEST(MirroredNode, TextureCornersFollowTheirVertices) {
    MemScene scene;
    scene.AddNode("Tri")
        .SetObject(scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 1}},
                                                 {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}}, {{0, 1, 2}})))
        .SetNodeTM(ScaleMatrix(Point3(1, -1, 1)));
    TempDir dir;
    BoxRecorder boxes;
    ASSERT_EQ(ExportGeometry(scene, dir / "tri.ms3d"), 1);
    const Ms3dFile file = ReadMs3dFile(dir / "tri.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_EQ(file.triangles.size(), 1u);
    const FileTriangle& t = file.triangles[0];
    EXPECT_EQ(t.vertexIndices, (std::array<std::uint16_t, 3>{0, 2, 1}));
    EXPECT_EQ(t.s, (std::array<float, 3>{0.1f, 0.5f, 0.3f}));
    EXPECT_EQ(t.t, (std::array<float, 3>{1 - 0.2f, 1 - 0.6f, 1 - 0.4f}));
}

// ---- node mapping and the frame change -------------------------------------

TEST(HostScene, NodesMeshesDummiesAndNames) {
    ImportedScene source;
    source.materials.resize(1);
    source.meshes = {Quad("a"), Quad("b"), Quad("nan"), Quad("points")};
    source.meshes[2].positions[0][0] = std::numeric_limits<float>::quiet_NaN();
    source.meshes[3].triangles.clear();
    source.nodes = {Node("Root", -1), Node("Two", 0, {0, 1}), Node("Cam", 0), Node("", 2, {0}), Node("Bad", 0, {2, 3})};
    source.nodes[2].cameraOrLight = true;
    MemScene scene;
    const HostSceneSummary summary = BuildHostScene(source, scene);

    ASSERT_EQ(summary.meshes.size(), 3u);
    EXPECT_EQ(summary.meshes[0].name, "Two");
    EXPECT_EQ(summary.meshes[1].name, "Two_2");
    EXPECT_EQ(summary.meshes[2].name, "Node"); // unnamed, under the camera's parent
    EXPECT_EQ(summary.meshes[0].vertices, 4);
    EXPECT_EQ(summary.meshes[0].triangles, 2);
    ASSERT_EQ(summary.warnings.size(), 1u);
    EXPECT_EQ(summary.warnings[0], "mesh 'nan' left out: its positions are not finite");

    // Root and Bad are dummies; Two_2 hangs under Two; no node for Cam.
    MemNode& root = static_cast<MemNode&>(*scene.GetRootNode());
    ASSERT_EQ(root.Children().size(), 1u);
    MemNode& rootNode = *root.Children()[0];
    EXPECT_STREQ(rootNode.GetName(), "Root");
    EXPECT_EQ(rootNode.EvalWorldState(0).obj->ClassID(), DUMMY_CLASS_ID);
    ASSERT_EQ(rootNode.Children().size(), 3u);
    EXPECT_STREQ(rootNode.Children()[0]->GetName(), "Two");
    ASSERT_EQ(rootNode.Children()[0]->Children().size(), 1u);
    EXPECT_STREQ(rootNode.Children()[0]->Children()[0]->GetName(), "Two_2");
    EXPECT_STREQ(rootNode.Children()[1]->GetName(), "Node");
    EXPECT_STREQ(rootNode.Children()[2]->GetName(), "Bad");
    EXPECT_EQ(rootNode.Children()[2]->EvalWorldState(0).obj->ClassID(), DUMMY_CLASS_ID);
}

// Source positions reach the file unchanged: the frame change and the
// exporter's own turn cancel, through a chain of node transforms.
TEST(HostScene, FileShowsTheSourcesWorldPositions) {
    ImportedScene source;
    source.materials.resize(1);
    source.meshes = {Quad("q")};
    source.nodes = {Node("Root", -1), Node("Arm", 0), Node("Hand", 1, {0})};
    source.nodes[1].nodeToParent = Placed(2, 2, 2, 1, 0, 0);
    source.nodes[2].nodeToParent = Placed(1, 1, 1, 0, 3, 0);
    MemScene scene;
    BuildHostScene(source, scene);
    TempDir dir;
    BoxRecorder boxes;
    ASSERT_EQ(ExportGeometry(scene, dir / "q.ms3d"), 1);
    const Ms3dFile file = ReadMs3dFile(dir / "q.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_EQ(file.vertices.size(), 4u);
    // Arm * Hand: x' = 2 (x + 0) + 1, y' = 2 (y + 3), z' = 2 z.
    const Vec3 expected[4] = {{1, 6, 0}, {3, 6, 0}, {3, 8, 0}, {1, 8, 0}};
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(Near(file.vertices[v].position, expected[v])) << v;
    // The quad faces +Z in the source, so it does in the file.
    for (const FileTriangle& t : file.triangles)
        EXPECT_TRUE(Near(t.normals[0], {0, 0, 1}));
}

TEST(HostScene, NonFiniteTransformLeavesTheMeshOut) {
    ImportedScene source;
    source.materials.resize(1);
    source.meshes = {Quad("q")};
    source.nodes = {Node("Root", -1, {}), Node("Far", 0, {0})};
    source.nodes[1].nodeToParent.m[0][3] = std::numeric_limits<float>::infinity();
    MemScene scene;
    const HostSceneSummary summary = BuildHostScene(source, scene);
    EXPECT_TRUE(summary.meshes.empty());
    EXPECT_FALSE(summary.HasContent());
    ASSERT_EQ(summary.warnings.size(), 1u);
    EXPECT_NE(summary.warnings[0].find("'Far' has a transform that is not finite"), std::string::npos);
}
