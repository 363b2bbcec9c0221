// The node tree as read: parents as the children lists give them, except
// where a node's own parent pointer names another node (Half-Life's reader
// lists a whole skeleton under one node).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "import/reading/assimp_reading.h"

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
