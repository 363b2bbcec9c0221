// The bind pose the file's skeleton rests in: skin joints where their
// inverse bind matrices put them, in the mesh node's world or in the pose
// the source already stands in; every other node under its parent's rest.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "import/skeleton/bind_pose.h"
#include "support/imported_records.h"
#include "support/test_support.h"

namespace {

const double kPi = 3.14159265358979323846;

ImportedNode At(const std::string& name, std::int32_t parent, const Affine& local,
                std::vector<std::uint32_t> meshes = {}) {
    ImportedNode node = Node(name, parent, std::move(meshes));
    node.nodeToParent = ToSource(local);
    return node;
}

ImportedSkinBone Bound(const std::string& name, std::int32_t node, const Affine& boneAtBindInMesh) {
    ImportedSkinBone bone;
    bone.name = name;
    bone.node = node;
    bone.meshToBone = OffsetRows(Inverse(boneAtBindInMesh));
    return bone;
}

ImportedMesh Skin(const std::string& name, std::vector<ImportedSkinBone> bones) {
    ImportedMesh mesh = Quad(name);
    mesh.skin = std::move(bones);
    return mesh;
}

// Root; Body (at z 5) holding the skinned mesh; Hip (own: y 1), Knee (own:
// y 2), Foot under the knee; Prop, no bone, at x 7.
ImportedScene Legs() {
    ImportedScene scene;
    scene.nodes = {At("Root", -1, Affine{}),           At("Body", 0, Translated(0, 0, 5), {0}),
                   At("Hip", 0, Translated(0, 1, 0)),  At("Knee", 2, Translated(0, 1, 0)),
                   At("Foot", 3, Translated(0, 1, 0)), At("Prop", 0, Translated(7, 0, 0))};
    return scene;
}

} // namespace

// The skin's joints disagree with their own transforms, so it binds in the
// world of the mesh's node: each joint rests there at its bind matrix's
// place and turn; the foot hangs under the knee's rest, the prop at its own.
TEST(BindPose, SkinJointsRestAtTheirBindInTheMeshNodesWorld) {
    ImportedScene scene = Legs();
    const Affine hipAtBind = ComposeTRS({0, 2, 0}, AxisTurn(2, kPi / 2), {1, 1, 1});
    scene.meshes = {Skin("Legs", {Bound("Hip", 2, hipAtBind), Bound("Knee", 3, Translated(0, 4, 0))})};
    const BindPose pose = FindBindPose(scene);
    ASSERT_EQ(pose.world.size(), 6u);
    EXPECT_TRUE(NearAffine(pose.world[0], Affine{}));
    EXPECT_TRUE(NearAffine(pose.world[1], Translated(0, 0, 5)));
    EXPECT_TRUE(NearAffine(pose.world[2], Translated(0, 0, 5) * hipAtBind));
    EXPECT_TRUE(NearAffine(pose.world[3], Translated(0, 4, 5)));
    EXPECT_TRUE(NearAffine(pose.world[4], Translated(0, 5, 5)));
    EXPECT_TRUE(NearAffine(pose.world[5], Translated(7, 0, 0)));
    EXPECT_TRUE(pose.warnings.empty());
}

// Every joint's own world times its offset is the same transform (x 10): the
// source stands in its bind pose as it is (as DirectX files do), and rests
// as it stands, not carried by the mesh's node (z 5).
TEST(BindPose, ASourceStandingInItsBindPoseRestsAsItStands) {
    ImportedScene scene = Legs();
    scene.meshes = {Skin("Legs", {Bound("Hip", 2, Translated(-10, 1, 0)), Bound("Knee", 3, Translated(-10, 2, 0))})};
    const BindPose pose = FindBindPose(scene);
    EXPECT_TRUE(NearAffine(pose.world[2], Translated(0, 1, 0)));
    EXPECT_TRUE(NearAffine(pose.world[3], Translated(0, 2, 0)));
    EXPECT_TRUE(NearAffine(pose.world[4], Translated(0, 3, 0)));
}

// The scale of a bind is kept: the rest is in the source's units.
TEST(BindPose, KeepsTheScaleOfTheBind) {
    ImportedScene scene = Legs();
    const Affine hipAtBind = ComposeTRS({0, 2, 0}, Quatd{}, {2, 2, 2});
    scene.meshes = {Skin("Legs", {Bound("Hip", 2, hipAtBind), Bound("Knee", 3, Translated(0, 4, 0))})};
    const BindPose pose = FindBindPose(scene);
    EXPECT_TRUE(NearAffine(pose.world[2], Translated(0, 0, 5) * hipAtBind));
}

struct UnusableBind {
    const char* name;
    float entry;  // every entry of the knee's offset matrix
    float scaleX; // or, where entry is 1, the x scale of an otherwise identity one
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const UnusableBind kUnusable[] = {
    {"NotANumber", kNaN, 1}, {"Infinite", kInf, 1}, {"PastTheLargestUsable", 1e31f, 1},
    {"AllZero", 0, 1},       {"FlatInX", 1, 0},     {"AlmostFlat", 1, 1e-13f},
};

class UnusableKneeBind : public ::testing::TestWithParam<UnusableBind> {};

// A knee bind matrix that is no usable number, or singular, binds nothing:
// the knee rests at its own transform under the hip's rest. Tail disagrees
// with the hip, so the skin binds in the body's world.
TEST_P(UnusableKneeBind, BindsNothingAndTheJointRestsAtItsOwnTransform) {
    ImportedScene scene = Legs();
    scene.nodes.push_back(At("Tail", 0, Translated(1, 0, 0)));
    ImportedSkinBone knee;
    knee.name = "Knee";
    knee.node = 3;
    if (GetParam().entry == 1)
        knee.meshToBone = {GetParam().scaleX, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    else
        knee.meshToBone.fill(GetParam().entry);
    scene.meshes = {Skin("Legs", {Bound("Hip", 2, Translated(0, 2, 0)), knee, Bound("Tail", 6, Translated(1, 0, 0)),
                                  Bound("Nobody", -1, Translated(9, 9, 9)), Bound("Past", 99, Translated(9, 9, 9))})};
    const BindPose pose = FindBindPose(scene);
    ASSERT_EQ(pose.world.size(), 7u);
    EXPECT_TRUE(NearAffine(pose.world[2], Translated(0, 2, 5)));
    EXPECT_TRUE(NearAffine(pose.world[3], Translated(0, 3, 5)));
    EXPECT_TRUE(NearAffine(pose.world[4], Translated(0, 4, 5)));
    EXPECT_TRUE(NearAffine(pose.world[6], Translated(1, 0, 5)));
    EXPECT_TRUE(pose.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, UnusableKneeBind, ::testing::ValuesIn(kUnusable),
                         [](const ::testing::TestParamInfo<UnusableBind>& info) { return TestName(info.param.name); });

// Meshes A (on Body), then B and C (on Body2) bind the hip at three places:
// it rests where A binds it, with one line. B's knee differs from A's by
// float noise only: no line for it.
TEST(BindPose, AJointTwoSkinsBindDifferentlyKeepsTheFirstWithOneLine) {
    ImportedScene scene = Legs();
    scene.nodes[1].nodeToParent = SourceMatrix{};
    scene.nodes.push_back(At("Body2", 0, Affine{}, {1, 2}));
    const Affine noise = ComposeTRS({1e-6, 4, 0}, Quatd{}, {1, 1, 1});
    scene.meshes = {Skin("A", {Bound("Hip", 2, Translated(0, 2, 0)), Bound("Knee", 3, Translated(0, 4, 0))}),
                    Skin("B", {Bound("Hip", 2, Translated(0, 2.5, 0)), Bound("Knee", 3, noise)}),
                    Skin("C", {Bound("Hip", 2, Translated(0, 3.5, 0)), Bound("Knee", 3, Translated(0, 4, 0))})};
    const BindPose pose = FindBindPose(scene);
    EXPECT_TRUE(NearAffine(pose.world[2], Translated(0, 2, 0)));
    EXPECT_TRUE(NearAffine(pose.world[3], Translated(0, 4, 0)));
    EXPECT_EQ(pose.warnings, std::vector<std::string>{"bone 'Hip' is bound differently by meshes 'A' and 'B'; it "
                                                      "rests where 'A' binds it"});
}

// Without skins the rest is every node's own transform under its parent's.
TEST(BindPose, WithoutSkinsEveryNodeRestsAtItsOwnTransform) {
    ImportedScene scene = Legs();
    scene.meshes = {Quad("Plain")};
    const BindPose pose = FindBindPose(scene);
    const Affine expected[] = {
        Affine{},           Translated(0, 0, 5), Translated(0, 1, 0), Translated(0, 2, 0), Translated(0, 3, 0),
        Translated(7, 0, 0)};
    for (std::size_t n = 0; n < 6; ++n)
        EXPECT_TRUE(NearAffine(pose.world[n], expected[n])) << scene.nodes[n].name;
}
