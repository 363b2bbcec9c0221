// What the simplifier sees: one world-space vertex buffer of the vertices
// the triangles name, each the first one equal to it in everything the file
// keeps, and the triangles over them, mesh after mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "import/fitting/mesh_budget.h"
#include "import/fitting/simplifier_input.h"
#include "support/imported_records.h"

namespace {

// The quad as six corners, one vertex each (as .x and OBJ readers give
// them): triangles (0, 1, 2) and (3, 4, 5), corners 3 and 4 equal to 0 and 2.
ImportedMesh QuadOfCorners() {
    ImportedMesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.normals.assign(6, {0, 0, 1});
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    mesh.triangles = {{0, 1, 2}, {3, 4, 5}};
    return mesh;
}

BudgetMesh Whole(std::uint32_t mesh) {
    BudgetMesh budget;
    budget.mesh = mesh;
    budget.uses = 1;
    return budget;
}

std::vector<float> Positions(const std::vector<SourceVec3>& points) {
    std::vector<float> flat;
    for (const SourceVec3& p : points)
        flat.insert(flat.end(), p.begin(), p.end());
    return flat;
}

} // namespace

TEST(SimplifierInput, CornersEqualInEverythingShareTheirFirstVertex) {
    ImportedScene scene;
    scene.meshes = {QuadOfCorners()};
    scene.meshes[0].positions[3] = {-0.0f, 0, -0.0f}; // -0 is 0
    scene.nodes = {Node("Root", -1, {0})};
    const SimplifierInput input = MakeSimplifierInput(scene, {Whole(0)});
    EXPECT_EQ(input.sourceVertex, (std::vector<std::uint32_t>{0, 1, 2, 5}));
    EXPECT_EQ(input.indices, (std::vector<unsigned>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(input.positions, Positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(input.firstVertex, (std::vector<std::size_t>{0, 4}));
    EXPECT_EQ(input.firstIndex, (std::vector<std::size_t>{0, 6}));
}

// A corner that differs in its normal, its texture coordinates or its skin
// weights keeps a vertex of its own: the simplifier sees a seam there.
TEST(SimplifierInput, ACornerDifferentInNormalUvOrWeightStaysApart) {
    for (int part = 0; part < 3; ++part) {
        ImportedScene scene;
        scene.meshes = {QuadOfCorners()};
        ImportedMesh& mesh = scene.meshes[0];
        if (part == 0)
            mesh.normals[3] = {0, 1, 0};
        if (part == 1)
            mesh.uvs[3] = {0.5f, 0};
        if (part == 2)
            mesh.skin = {ImportedSkinBone{"Bone", 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, {{0, 1}, {3, 0.5f}}}};
        scene.nodes = {Node("Root", -1, {0})};
        const SimplifierInput input = MakeSimplifierInput(scene, {Whole(0)});
        EXPECT_EQ(input.sourceVertex, (std::vector<std::uint32_t>{0, 1, 2, 3, 5})) << part;
        EXPECT_EQ(input.indices, (std::vector<unsigned>{0, 1, 2, 3, 2, 4})) << part;
    }
    // Without normals and texture coordinates, the position alone decides.
    ImportedScene bare;
    bare.meshes = {QuadOfCorners()};
    bare.meshes[0].normals.clear();
    bare.meshes[0].uvs.clear();
    bare.meshes[0].uvs.resize(2); // not one per vertex: none
    bare.nodes = {Node("Root", -1, {0})};
    EXPECT_EQ(MakeSimplifierInput(bare, {Whole(0)}).sourceVertex, (std::vector<std::uint32_t>{0, 1, 2, 5}));
}

// Vertices no triangle names stay out of the buffer, even at a place a
// triangle uses: the simplifier would lock that place as a seam.
TEST(SimplifierInput, OnlyVerticesTrianglesNameGoIn) {
    ImportedScene scene;
    ImportedMesh mesh = Quad("q");
    mesh.positions.push_back({1, 1, 0}); // at a corner, with another normal
    mesh.normals.push_back({0, 0, -1});
    mesh.uvs.push_back({1, 1});
    mesh.positions.push_back({7, 7, 7});
    mesh.normals.push_back({0, 0, 1});
    mesh.uvs.push_back({0, 0});
    mesh.triangles = {{3, 2, 1}};
    scene.meshes = {mesh};
    scene.nodes = {Node("Root", -1, {0})};
    const SimplifierInput input = MakeSimplifierInput(scene, {Whole(0)});
    EXPECT_EQ(input.sourceVertex, (std::vector<std::uint32_t>{3, 2, 1}));
    EXPECT_EQ(input.indices, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(input.positions.size(), 9u);
}

// Each mesh is placed in the world by the first node naming it, through the
// chain of its ancestors; a transform that is not finite places nothing.
// The budget's meshes follow each other in its order, the indices counting
// from the buffer's start.
TEST(SimplifierInput, MeshesPlacedByTheirFirstNodeOneAfterAnother) {
    ImportedScene scene;
    scene.meshes = {Quad("a"), Quad("b"), Quad("c")};
    scene.nodes = {Node("Root", -1), Node("Arm", 0), Node("Hand", 1, {1, 0}), Node("Other", 0, {1}),
                   Node("Far", 0, {2})};
    scene.nodes[1].nodeToParent = Placed(2, 2, 2, 1, 0, 0);
    scene.nodes[2].nodeToParent = Placed(1, 1, 1, 0, 3, 0);
    scene.nodes[3].nodeToParent = Placed(1, 1, 1, 50, 0, 0);
    scene.nodes[4].nodeToParent.m[1][3] = std::numeric_limits<float>::infinity();
    const SimplifierInput input = MakeSimplifierInput(scene, {Whole(1), Whole(2), Whole(0)});
    // Arm * Hand: (x, y, z) to (2 x + 1, 2 y + 6, 2 z).
    const std::vector<float> hand = Positions({{1, 6, 0}, {3, 6, 0}, {3, 8, 0}, {1, 8, 0}});
    const std::vector<float> far = Positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    std::vector<float> expected = hand;
    expected.insert(expected.end(), far.begin(), far.end());
    expected.insert(expected.end(), hand.begin(), hand.end());
    // Meshes after the first lie a few units in the last place apart, so
    // that the simplifier never takes two meshes' corners for one place.
    ASSERT_EQ(input.positions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const float near = i < hand.size() ? 0.0f : std::max(1e-36f, std::abs(expected[i]) * 1e-5f);
        EXPECT_NEAR(input.positions[i], expected[i], near) << i;
    }
    EXPECT_EQ(input.firstVertex, (std::vector<std::size_t>{0, 4, 8, 12}));
    EXPECT_EQ(input.firstIndex, (std::vector<std::size_t>{0, 6, 12, 18}));
    EXPECT_EQ(std::vector<unsigned>(input.indices.begin() + 12, input.indices.end()),
              (std::vector<unsigned>{8, 9, 10, 8, 10, 11}));
}

TEST(SimplifierInput, NoMeshesGiveEmptyBuffersWithTheirEnds) {
    ImportedScene scene;
    scene.nodes = {Node("Root", -1)};
    const SimplifierInput input = MakeSimplifierInput(scene, {});
    EXPECT_TRUE(input.positions.empty());
    EXPECT_TRUE(input.indices.empty());
    EXPECT_EQ(input.firstVertex, (std::vector<std::size_t>{0}));
    EXPECT_EQ(input.firstIndex, (std::vector<std::size_t>{0}));
}
