// Which node a skin bone or a channel names when several nodes share the
// name: the bone's by its bind pose against the first node holding the
// mesh, the k-th channel's by order.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "import/reading/nodes_by_name.h"

namespace {

ImportedNode NodeAt(const std::string& name, float x, std::vector<std::uint32_t> meshes = {}) {
    ImportedNode node;
    node.name = name;
    node.parent = 0;
    node.nodeToParent.m[0][3] = x;
    node.meshes = std::move(meshes);
    return node;
}

} // namespace

TEST(NodesByName, ABoneIsTheNodeItsBindPoseCarriesToTheFirstNodeOfTheMesh) {
    ImportedScene scene;
    scene.nodes.push_back(ImportedNode{"root", -1, SourceMatrix{}, {}, false});
    scene.nodes.push_back(NodeAt("Bone", 1));          // 1
    scene.nodes.push_back(NodeAt("holder", 0, {0}));   // 2: mesh 0 first
    scene.nodes.push_back(NodeAt("Bone", 5));          // 3
    scene.nodes.push_back(NodeAt("other", 8, {1, 0})); // 4: mesh 1 first, mesh 0 again
    const NodesByName nodes(scene);
    // The bone 3 in front of its node: the bone at 1 puts the mesh at 4, the
    // one at 5 at 8.
    const std::array<float, 12> meshToBone{1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(nodes.ForBone("Bone", meshToBone, 0), 1); // mesh 0 at 0 (node 2), not 8
    EXPECT_EQ(nodes.ForBone("Bone", meshToBone, 1), 3); // mesh 1 at 8
    EXPECT_EQ(nodes.ForBone("Bone", meshToBone, 7), 1); // no node holds it: the origin
    EXPECT_EQ(nodes.ForBone("holder", meshToBone, 1), 2);
    EXPECT_EQ(nodes.ForBone("none", meshToBone, 0), -1);

    EXPECT_EQ(nodes.ForChannel("Bone", 0), 1);
    EXPECT_EQ(nodes.ForChannel("Bone", 1), 3);
    EXPECT_EQ(nodes.ForChannel("Bone", 2), 1);
    EXPECT_EQ(nodes.ForChannel("none", 0), -1);
}
