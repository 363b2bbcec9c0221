// Mesh posing: each skinned vertex at rest where its bones' rest transforms
// and offsets carry it, blended by its normalised weights; meshes without
// skin bound whole to the nearest animated bone; and the model's size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "import/skeleton/mesh_posing.h"
#include "support/imported_records.h"

namespace {

// Root (0); Arm (1, an animated bone) under it; Hand (2, a bone the clips do
// not key) under Arm; Body (3) under Root, holding mesh 0; Cup (4) under
// Hand, holding mesh 1; Shelf (5) under Root, holding mesh 2.
ImportedScene Figure() {
    ImportedScene scene;
    scene.nodes = {Node("Root", -1),     Node("Arm", 0),      Node("Hand", 1),
                   Node("Body", 0, {0}), Node("Cup", 2, {1}), Node("Shelf", 0, {2})};
    scene.meshes = {Quad("Skin"), Quad("Cup"), Quad("Shelf")};
    return scene;
}

BoneChoice Bones(std::size_t nodes, std::vector<std::size_t> bones, std::vector<std::size_t> animated) {
    BoneChoice choice;
    choice.nodes.resize(nodes);
    for (std::size_t b : bones)
        choice.nodes[b].bone = true;
    for (std::size_t a : animated)
        choice.nodes[a].animated = true;
    return choice;
}

ImportedSkinBone SkinBone(std::int32_t node, const Affine& meshToBone, std::vector<ImportedVertexWeight> weights) {
    ImportedSkinBone bone;
    bone.name = "bone";
    bone.node = node;
    bone.meshToBone = OffsetRows(meshToBone);
    bone.weights = std::move(weights);
    return bone;
}

const PlannedMesh* MeshOf(const MeshPosing& posing, std::uint32_t mesh) {
    for (const PlannedMesh& planned : posing.meshes)
        if (planned.mesh == mesh)
            return &planned;
    return nullptr;
}

} // namespace

// Vertex 0 is Arm's alone; vertex 1 weighs 1 on Arm and 3 on Hand (summing
// to 4, normalised to a quarter and three quarters); the other two, without
// weights, stay where Body puts them and, with no animated bone above Body,
// follow none.
TEST(MeshPosing, SkinnedVerticesBlendTheirBonesRestsWithNormalisedWeights) {
    ImportedScene scene = Figure();
    scene.meshes[0].skin = {SkinBone(1, Translated(0, 0, -1), {{0, 1}, {1, 1}}), SkinBone(2, Affine{}, {{1, 3}})};
    std::vector<Affine> rest(6);
    rest[1] = Translated(10, 0, 0);
    rest[2] = ComposeTRS({20, 0, 0}, AxisTurn(2, 3.14159265358979323846 / 2), {2, 2, 2});
    rest[3] = Translated(0, 0, 7);
    const MeshPosing posing = PoseMeshes(scene, Bones(6, {1, 2}, {1}), rest);
    const PlannedMesh* skin = MeshOf(posing, 0);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->node, 3);
    EXPECT_TRUE(NearAffine(skin->nodeToWorld, rest[3]));
    EXPECT_EQ(skin->rigidBone, -1);
    ASSERT_EQ(skin->worldPositions.size(), 4u);
    // Arm: (x + 10, y, z - 1); Hand: turned a quarter about z, doubled, at x 20.
    const Vec3d byArm = Apply(rest[1] * Translated(0, 0, -1), {1, 0, 0});
    const Vec3d byHand = Apply(rest[2], {1, 0, 0});
    const Vec3d expected[4] = {
        {10, 0, -1},
        {0.25 * byArm[0] + 0.75 * byHand[0], 0.25 * byArm[1] + 0.75 * byHand[1], 0.25 * byArm[2] + 0.75 * byHand[2]},
        {1, 1, 7},
        {0, 1, 7}};
    for (std::size_t v = 0; v < 4; ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(skin->worldPositions[v][c], expected[v][c], 1e-12) << v << " " << c;
    ASSERT_EQ(skin->weights.size(), 4u);
    ASSERT_EQ(skin->weights[0].size(), 1u);
    EXPECT_EQ(skin->weights[0][0].bone, 1);
    EXPECT_EQ(skin->weights[0][0].weight, 1.0f);
    ASSERT_EQ(skin->weights[1].size(), 2u);
    EXPECT_EQ(skin->weights[1][0].bone, 1);
    EXPECT_EQ(skin->weights[1][0].weight, 0.25f);
    EXPECT_EQ(skin->weights[1][1].bone, 2);
    EXPECT_EQ(skin->weights[1][1].weight, 0.75f);
    EXPECT_TRUE(skin->weights[2].empty());
    EXPECT_EQ(skin->droppedWeights, 0u);
}

// A skinned mesh under an animated bone: its vertices without weights follow
// that bone whole.
TEST(MeshPosing, AVertexWithoutWeightsFollowsTheNearestAnimatedBone) {
    ImportedScene scene = Figure();
    scene.meshes[1].skin = {SkinBone(1, Affine{}, {{0, 1}})};
    std::vector<Affine> rest(6);
    rest[4] = Translated(0, 5, 0);
    const MeshPosing posing = PoseMeshes(scene, Bones(6, {1, 2}, {1}), rest);
    const PlannedMesh* cup = MeshOf(posing, 1);
    ASSERT_NE(cup, nullptr);
    ASSERT_EQ(cup->weights.size(), 4u);
    for (std::size_t v = 1; v < 4; ++v) {
        ASSERT_EQ(cup->weights[v].size(), 1u) << v;
        EXPECT_EQ(cup->weights[v][0].bone, 1);
        EXPECT_EQ(cup->weights[v][0].weight, 1.0f);
    }
    EXPECT_EQ(cup->worldPositions[2], (Vec3d{1, 6, 0}));
}

// Cup, without skin, sits under Hand (not animated) under Arm (animated):
// it is bound whole to Arm; Shelf, under no animated bone, is not moved by
// the skeleton and is left out; so is Body without skin.
TEST(MeshPosing, AMeshWithoutSkinIsBoundWholeToTheNearestAnimatedBone) {
    const ImportedScene scene = Figure();
    std::vector<Affine> rest(6);
    rest[4] = Translated(3, 0, 0);
    const MeshPosing posing = PoseMeshes(scene, Bones(6, {1, 2}, {1}), rest);
    ASSERT_EQ(posing.meshes.size(), 1u);
    EXPECT_EQ(posing.meshes[0].mesh, 1u);
    EXPECT_EQ(posing.meshes[0].rigidBone, 1);
    EXPECT_TRUE(posing.meshes[0].weights.empty());
    EXPECT_EQ(posing.meshes[0].worldPositions[1], (Vec3d{4, 0, 0}));
    // Animated itself, the node is its own nearest.
    const MeshPosing own = PoseMeshes(scene, Bones(6, {1, 2, 4}, {1, 4}), rest);
    ASSERT_EQ(own.meshes.size(), 1u);
    EXPECT_EQ(own.meshes[0].rigidBone, 4);
}

// Weights that are not numbers, negative, past the mesh's vertices or on a
// bone that names no bone node are left out and counted; a mesh whose
// weights were all left out is still listed, with its count.
TEST(MeshPosing, WeightsThatCannotCountAreLeftOutAndCounted) {
    ImportedScene scene = Figure();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    scene.meshes[0].skin = {SkinBone(1, Affine{}, {{0, nan}, {1, -0.5f}, {2, inf}, {4, 1}, {3, 0.5f}}),
                            SkinBone(-1, Affine{}, {{0, 1}}), SkinBone(5, Affine{}, {{1, 1}})};
    scene.meshes[2].skin = {SkinBone(5, Affine{}, {{0, 1}, {1, 1}})};
    const std::vector<Affine> rest(6);
    const MeshPosing posing = PoseMeshes(scene, Bones(6, {1, 2}, {1}), rest);
    const PlannedMesh* skin = MeshOf(posing, 0);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->droppedWeights, 6u);
    ASSERT_EQ(skin->weights.size(), 4u);
    EXPECT_EQ(skin->weights[3].size(), 1u);
    EXPECT_EQ(skin->weights[3][0].weight, 1.0f);
    const PlannedMesh* shelf = MeshOf(posing, 2);
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->droppedWeights, 2u);
    EXPECT_TRUE(shelf->weights.empty());
    EXPECT_EQ(shelf->rigidBone, -1);
}

// The model's size: the diagonal of the box around every mesh's vertices at
// rest and every bone, in the scene's node order of meshes; meshes whose
// places are not usable numbers do not count.
TEST(MeshPosing, ModelSizeIsTheDiagonalOverVerticesAndBones) {
    ImportedScene scene = Figure();
    scene.meshes[2].positions[0] = {1e31f, 0, 0};
    std::vector<Affine> rest(6);
    rest[1] = Translated(-3, 0, 0); // a bone: counts
    rest[3] = Translated(0, 0, 4);  // Body's quad: (0..1, 0..1, 4)
    rest[5] = Translated(0, 0, 100);
    const MeshPosing posing = PoseMeshes(scene, Bones(6, {1, 2}, {1}), rest);
    // From (-3, 0, 0) to (1, 1, 4).
    EXPECT_DOUBLE_EQ(posing.modelSize, std::sqrt(4.0 * 4 + 1 + 4 * 4));
    EXPECT_EQ(PoseMeshes(ImportedScene{}, BoneChoice{}, {}).modelSize, 0.0);
}
