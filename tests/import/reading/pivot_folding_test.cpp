// FBX pivot helpers folded into their nodes: the helpers go, each node
// stands and plays at every key time of its chain as the chain did, and
// skin bones and channels naming a helper name no node afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "import/posing/source_pose.h"
#include "import/reading/pivot_folding.h"
#include "import/reading/scene_transfer.h"
#include "support/imported_records.h"

namespace {

ImportedNode At(const std::string& name, std::int32_t parent, const Affine& local,
                std::vector<std::uint32_t> meshes = {}) {
    ImportedNode node = Node(name, parent, std::move(meshes));
    node.nodeToParent = ToSource(local);
    return node;
}

ImportedRotationKey TurnKey(double seconds, int axis, double angle) {
    const Quatd q = AxisTurn(axis, angle);
    return {seconds,
            {static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)}};
}

ImportedSkinBone NamedBone(const std::string& name, std::int32_t node) {
    ImportedSkinBone bone;
    bone.name = name;
    bone.node = node;
    return bone;
}

// Root (0); Arm's helpers: Translation (1, x 1), RotationPivot (2, y 2),
// Rotation (3, turned 0.5 about z); Arm (4, z 3, holding the mesh); Hand (5,
// x 1). The first clip turns the rotation helper (keys at 0 and 1), moves
// the translation helper (at 0.5) and turns Hand (at 0.25); the second
// turns only Hand.
ImportedScene ArmWithPivots() {
    ImportedScene scene;
    scene.nodes = {At("Root", -1, Affine{}),
                   At("Arm_$AssimpFbx$_Translation", 0, Translated(1, 0, 0)),
                   At("Arm_$AssimpFbx$_RotationPivot", 1, Translated(0, 2, 0)),
                   At("Arm_$AssimpFbx$_Rotation", 2, ComposeTRS({0, 0, 0}, AxisTurn(2, 0.5), {1, 1, 1})),
                   At("Arm", 3, Translated(0, 0, 3), {0}),
                   At("Hand", 4, Translated(1, 0, 0))};
    scene.meshes = {Quad("Skin")};
    scene.meshes[0].skin = {NamedBone("Arm_$AssimpFbx$_Rotation", 3), NamedBone("Arm", 4), NamedBone("Hand", 5)};
    ImportedChannel turn, move, hand;
    turn.node = 3, move.node = 1, hand.node = 5;
    turn.rotations = {TurnKey(0, 2, 0.5), TurnKey(1, 2, 1.5)};
    move.positions = {{0.5, {1, 4, 0}}};
    hand.rotations = {TurnKey(0.25, 0, 0.7)};
    scene.clips = {ImportedClip{"Wave", 1, {turn, hand, move}, 30}, ImportedClip{"Still", 1, {hand}, 30}};
    return scene;
}

} // namespace

TEST(PivotFolding, HelpersAreTheNodesNamedByAssimpsMark) {
    EXPECT_TRUE(IsPivotHelper("Arm_$AssimpFbx$_Translation"));
    EXPECT_TRUE(IsPivotHelper("_$AssimpFbx$_"));
    EXPECT_TRUE(IsPivotHelper("Leg_$AssimpFbx$_GeometricTranslationInverse"));
    EXPECT_FALSE(IsPivotHelper("Arm"));
    EXPECT_FALSE(IsPivotHelper("Arm_AssimpFbx_Translation"));
    EXPECT_FALSE(IsPivotHelper("Arm_$AssimpFbx_Rotation"));
}

// The helpers go; Arm hangs under Root with their product times its own,
// Hand under Arm as before; the mesh and the bones follow the new indices,
// the bone that named a helper names none.
TEST(PivotFolding, TheChainFoldsIntoTheNodeBelowIt) {
    ImportedScene scene = ArmWithPivots();
    FoldPivotHelpers(scene);
    ASSERT_EQ(scene.nodes.size(), 3u);
    EXPECT_EQ(scene.nodes[1].name, "Arm");
    EXPECT_EQ(scene.nodes[1].parent, 0);
    EXPECT_EQ(scene.nodes[1].meshes, std::vector<std::uint32_t>{0});
    EXPECT_EQ(scene.nodes[2].name, "Hand");
    EXPECT_EQ(scene.nodes[2].parent, 1);
    const Affine folded = Translated(1, 0, 0) * Translated(0, 2, 0) *
                          ComposeTRS({0, 0, 0}, AxisTurn(2, 0.5), {1, 1, 1}) * Translated(0, 0, 3);
    EXPECT_TRUE(NearAffine(AffineFromRows(&scene.nodes[1].nodeToParent.m[0][0]), folded, 1e-6));
    EXPECT_TRUE(NearAffine(AffineFromRows(&scene.nodes[2].nodeToParent.m[0][0]), Translated(1, 0, 0)));
    ASSERT_EQ(scene.meshes[0].skin.size(), 3u);
    EXPECT_EQ(scene.meshes[0].skin[0].node, -1);
    EXPECT_EQ(scene.meshes[0].skin[1].node, 1);
    EXPECT_EQ(scene.meshes[0].skin[2].node, 2);
}

// In the clip that animates the chain, Arm gets one channel with every kind
// of key at each key time of its parts (0, 0.5, 1); at each of them, and at
// Hand's own key, Arm and Hand stand in the world where the chain put them
// (between keys too here, since the chain turns about one axis only).
// In the clip that leaves the chain still, Arm gets none; Hand keeps its own.
TEST(PivotFolding, TheNodePlaysAtEveryKeyTimeOfItsChain) {
    const ImportedScene source = ArmWithPivots();
    ImportedScene scene = source;
    FoldPivotHelpers(scene);
    ASSERT_EQ(scene.clips.size(), 2u);
    ASSERT_EQ(scene.clips[0].channels.size(), 2u);
    const ImportedChannel& arm = scene.clips[0].channels[0];
    EXPECT_EQ(arm.node, 1);
    ASSERT_EQ(arm.rotations.size(), 3u);
    ASSERT_EQ(arm.positions.size(), 3u);
    ASSERT_EQ(arm.scales.size(), 3u);
    const double times[] = {0, 0.5, 1};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(arm.rotations[k].seconds, times[k]);
        EXPECT_EQ(arm.positions[k].seconds, times[k]);
        EXPECT_EQ(arm.scales[k].seconds, times[k]);
    }
    EXPECT_EQ(scene.clips[0].channels[1].node, 2);
    ASSERT_EQ(scene.clips[1].channels.size(), 1u);
    EXPECT_EQ(scene.clips[1].channels[0].node, 2);
    EXPECT_EQ(scene.clips[1].channels[0].rotations.size(), 1u);

    const SourcePose before(source), after(scene);
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
        const std::vector<Affine> was = before.World(0, t), is = after.World(0, t);
        EXPECT_TRUE(NearAffine(is[1], was[4], 1e-5)) << "Arm at " << t;
        EXPECT_TRUE(NearAffine(is[2], was[5], 1e-5)) << "Hand at " << t;
    }
    for (double t : {0.0, 0.25, 1.0}) {
        EXPECT_TRUE(NearAffine(after.World(1, t)[2], before.World(1, t)[5], 1e-5)) << "Hand at " << t;
    }
}

// assimp 5.2 gives a node with pre-rotations a channel of its whole local
// transform, pre-rotation included, and still puts the helper above it: the
// channel alone stands for the chain, the pre-rotation is not applied twice.
TEST(PivotFolding, ANodesOwnChannelStandsForTheHelpersAboveIt) {
    ImportedScene scene;
    const Affine pre = ComposeTRS({0, 0, 0}, AxisTurn(0, 0.3), {1, 1, 1});
    scene.nodes = {At("Root", -1, Affine{}), At("Leg_$AssimpFbx$_PreRotation", 0, pre),
                   At("Leg", 1, Translated(0, 1, 0))};
    ImportedChannel leg;
    leg.node = 2;
    leg.rotations = {TurnKey(0, 0, 0.3), TurnKey(1, 0, 1.3)};
    leg.positions = {{0, {0, 1, 0}}, {1, {0, 2, 0}}};
    scene.clips = {ImportedClip{"Kick", 1, {leg}, 30}};
    const ImportedScene source = scene;
    FoldPivotHelpers(scene);
    ASSERT_EQ(scene.nodes.size(), 2u);
    EXPECT_TRUE(NearAffine(AffineFromRows(&scene.nodes[1].nodeToParent.m[0][0]), pre * Translated(0, 1, 0), 1e-6));
    ASSERT_EQ(scene.clips[0].channels.size(), 1u);
    const SourcePose before(source), after(scene);
    for (double t : {0.0, 1.0})
        EXPECT_TRUE(NearAffine(after.Local(0, 1, t), before.Local(0, 2, t), 1e-6)) << t;
}

// A scene without helpers, or whose only marked node holds a mesh (no
// helper then), is left exactly as it was.
TEST(PivotFolding, ASceneWithoutHelpersIsLeftAsItWas) {
    ImportedScene plain = ArmWithPivots();
    for (ImportedNode& node : plain.nodes)
        if (IsPivotHelper(node.name))
            node.name = "Plain" + std::to_string(node.parent);
    plain.nodes[2].name = "Holder_$AssimpFbx$_Rotation";
    plain.nodes[2].meshes = {0};
    const std::vector<std::uint8_t> bytes = SerializeScene(plain);
    FoldPivotHelpers(plain);
    EXPECT_EQ(SerializeScene(plain), bytes);
}
