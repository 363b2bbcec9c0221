// Reading a scene file with assimp in this process, on tiny files written
// here or kept in tests/data: what is refused and why, what is left out with
// a warning, and the records a small scene becomes. The node tree as read:
// parents as the children lists give them, except where a node's own parent
// pointer names another node (Half-Life's reader lists a whole skeleton
// under one node).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "import/reading/assimp_reading.h"
#include "support/test_support.h"

namespace {

const std::string kData = MS3D_TEST_DATA_DIR;

struct RefusalCase {
    const char* name;
    const char* fileName; // in a new folder; empty: the folder itself
    std::vector<std::uint8_t> bytes;
    bool written;
    const char* reason; // empty: any, assimp's own
};

const RefusalCase kRefusals[] = {
    {"Missing", "gone.obj", {}, false, "No such file or directory"},
    {"Empty", "empty.fbx", {}, true, "the file is empty"},
    {"NoSceneFormat", "noise.xyz", Ascii("\x01\x02 not a model at all \xff"), true, ""},
};

class RefusedFile : public ::testing::TestWithParam<RefusalCase> {};

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

} // namespace

TEST_P(RefusedFile, GivesTheReasonAndLeavesTheSceneEmpty) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / c.fileName;
    if (c.written)
        WriteFileBytes(path, c.bytes);
    ImportedScene scene;
    std::string error;
    EXPECT_FALSE(ReadSceneFile(path, scene, &error));
    if (*c.reason)
        EXPECT_EQ(error, c.reason);
    else
        EXPECT_FALSE(error.empty());
    EXPECT_TRUE(scene.nodes.empty());
    EXPECT_TRUE(scene.meshes.empty());
    EXPECT_TRUE(scene.materials.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedFile, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return TestName(info.param.name); });

// A quad becomes two triangles over its corners' places; its point and its
// line, and the line of another object, are left out, with one warning for
// all of them.
TEST(AssimpReading, PolygonsBecomeTrianglesPointsAndLinesAreLeftOut) {
    TempDir dir;
    WriteText(dir / "quad.obj", Lines({"o Quad", "v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0", "f 1 2 3 4", "l 1 3",
                                       "p 2", "o Wire", "v 5 5 5", "v 6 6 6", "l 5 6"}));
    ImportedScene scene;
    std::string error;
    ASSERT_TRUE(ReadSceneFile(dir / "quad.obj", scene, &error)) << error;
    ASSERT_FALSE(scene.meshes.empty());
    const ImportedMesh& quad = scene.meshes[0];
    EXPECT_EQ(quad.name, "Quad");
    ASSERT_EQ(quad.triangles.size(), 2u);
    std::vector<SourceVec3> corners;
    for (const SourceTriangle& t : quad.triangles)
        for (std::uint32_t v : t) {
            ASSERT_LT(v, quad.positions.size());
            corners.push_back(quad.positions[v]);
        }
    const std::vector<SourceVec3> fan = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(corners, fan);
    for (std::size_t m = 1; m < scene.meshes.size(); ++m)
        EXPECT_TRUE(scene.meshes[m].triangles.empty()) << scene.meshes[m].name;
    EXPECT_EQ(scene.warnings, std::vector<std::string>{"3 points and lines left out"});
}

// A face naming a vertex past its mesh's is left out, with one warning; the
// others stay.
TEST(AssimpReading, FacesPastTheirMeshsVerticesAreLeftOut) {
    TempDir dir;
    WriteText(dir / "tri.ply",
              Lines({"ply", "format ascii 1.0", "element vertex 3", "property float x", "property float y",
                     "property float z", "element face 3", "property list uchar int vertex_indices", "end_header",
                     "0 0 0", "1 0 0", "0 1 0", "3 0 1 2", "3 0 1 9", "3 2 1 0"}));
    ImportedScene scene;
    std::string error;
    ASSERT_TRUE(ReadSceneFile(dir / "tri.ply", scene, &error)) << error;
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0].triangles, (std::vector<SourceTriangle>{{0, 1, 2}, {2, 1, 0}}));
    EXPECT_EQ(scene.warnings, std::vector<std::string>{"1 faces with vertex indices out of range left out"});
}

// camera_and_texture.gltf: Root holds a camera node Eye and Arm (moved to
// (1, 2, 3)), Arm the textured triangle Tri; its PNG is embedded; the clip
// Lift moves Arm over two seconds.
TEST(AssimpReading, NodesParentsFirstWithCamerasMaterialsTexturesAndClips) {
    ImportedScene scene;
    std::string error;
    ASSERT_TRUE(ReadSceneFile(kData + "/camera_and_texture.gltf", scene, &error)) << error;
    ASSERT_EQ(scene.nodes.size(), 4u);
    const char* names[] = {"Root", "Eye", "Arm", "Tri"};
    const std::int32_t parents[] = {-1, 0, 0, 2};
    for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(scene.nodes[n].name, names[n]);
        EXPECT_EQ(scene.nodes[n].parent, parents[n]) << names[n];
        EXPECT_EQ(scene.nodes[n].cameraOrLight, n == 1) << names[n];
    }
    EXPECT_EQ(scene.nodes[2].nodeToParent.m[0][3], 1.0f);
    EXPECT_EQ(scene.nodes[2].nodeToParent.m[1][3], 2.0f);
    EXPECT_EQ(scene.nodes[2].nodeToParent.m[2][3], 3.0f);
    EXPECT_EQ(scene.nodes[3].meshes, std::vector<std::uint32_t>{0});

    ASSERT_EQ(scene.meshes.size(), 1u);
    const ImportedMesh& tri = scene.meshes[0];
    EXPECT_EQ(tri.positions, (std::vector<SourceVec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(tri.triangles, (std::vector<SourceTriangle>{{0, 1, 2}}));
    ASSERT_EQ(tri.uvs.size(), 3u);
    ASSERT_LT(tri.material, scene.materials.size());
    const ImportedMaterial& painted = scene.materials[tri.material];
    EXPECT_EQ(painted.name, "Painted");
    // The embedded texture, named after the file's stem and its index.
    EXPECT_EQ(painted.texture, "camera_and_texture_0.png");
    ASSERT_EQ(painted.embeddedTexture, 0);
    ASSERT_EQ(scene.embeddedTextures.size(), 1u);
    EXPECT_EQ(scene.embeddedTextures[0].fileName, "camera_and_texture_0.png");
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_GT(scene.embeddedTextures[0].bytes.size(), png.size());
    EXPECT_TRUE(std::equal(png.begin(), png.end(), scene.embeddedTextures[0].bytes.begin()));

    ASSERT_EQ(scene.clips.size(), 1u);
    EXPECT_EQ(scene.clips[0].name, "Lift");
    EXPECT_DOUBLE_EQ(scene.clips[0].durationSeconds, 2.0);
    ASSERT_EQ(scene.clips[0].channels.size(), 1u);
    const ImportedChannel& lift = scene.clips[0].channels[0];
    EXPECT_EQ(lift.node, 2);
    ASSERT_EQ(lift.positions.size(), 2u);
    EXPECT_DOUBLE_EQ(lift.positions[1].seconds, 2.0);
    EXPECT_EQ(lift.positions[1].value, (std::array<float, 3>{0, 3, 0}));
    EXPECT_TRUE(scene.warnings.empty());
}

namespace {

const std::string kModels = MS3D_MODELS_DIR;

// Each node's parent's name, as read.
std::map<std::string, std::string> ReadParents(const std::string& path) {
    ImportedScene scene;
    std::string error;
    EXPECT_TRUE(ReadSceneFile(path, scene, &error)) << error;
    std::map<std::string, std::string> parents;
    for (const ImportedNode& node : scene.nodes)
        parents[node.name] = node.parent < 0 ? "" : scene.nodes[static_cast<std::size_t>(node.parent)].name;
    return parents;
}

// Each node's parent's name by assimp's pointers (byPointer) or by the
// children lists.
void AssimpParents(const aiNode* node, const aiNode* listedUnder, bool byPointer,
                   std::map<std::string, std::string>& parents) {
    const aiNode* parent = byPointer ? node->mParent : listedUnder;
    parents[node->mName.C_Str()] = parent ? parent->mName.C_Str() : "";
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        AssimpParents(node->mChildren[i], node, byPointer, parents);
}

std::map<std::string, std::string> AssimpParents(const std::string& path, bool byPointer) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
    std::map<std::string, std::string> parents;
    if (scene)
        AssimpParents(scene->mRootNode, nullptr, byPointer, parents);
    return parents;
}

TEST(AssimpReading, NodeTreeFollowsTheParentPointersWhereTheChildrenListsDisagree) {
    const std::string path = kModels + "/mdl/unnamed_bones.mdl";
    const std::map<std::string, std::string> read = ReadParents(path);
    EXPECT_EQ(read, AssimpParents(path, true));
    EXPECT_EQ(read.at("Bone_3"), "Bone_1");
    EXPECT_NE(read, AssimpParents(path, false));
}

TEST(AssimpReading, NodeTreeIsTheChildrenListsWhereTheyAgreeWithThePointers) {
    for (const char* file : {"x/Testwuson.X", "fbx/huesitos.fbx", "gltf/simple_skin.gltf", "md5/SimpleCube.md5mesh"}) {
        const std::string path = kModels + "/" + file;
        EXPECT_EQ(ReadParents(path), AssimpParents(path, false)) << file;
    }
}

} // namespace
