// Bones the exporter would merge although one moves and the other never
// does: the still one steps aside, and nothing else moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/skeleton/bone_choice.h"
#include "import/skeleton/joint_separation.h"
#include "import/posing/source_pose.h"
#include "import/posing/source_transform.h"

namespace {

enum Node { kRoot, kStill, kTurning, kSliding, kNodes };

struct SeparationCase {
    const char* name;
    bool stillIsKeyed;    // the bone under the others has keys of its own
    bool childrenAreKeyed; // the bones on it turn and slide
    bool stillHasMesh;
    bool moved;
};

// A bone at (0, 1, 0) with two children, one on it that turns and one a
// step away that slides, when keyed; a skin names the bone under them.
ImportedScene Scene(const SeparationCase& c) {
    ImportedScene scene;
    scene.nodes.resize(kNodes);
    const char* names[kNodes] = {"root", "still", "turning", "sliding"};
    for (int n = 0; n < kNodes; ++n) {
        scene.nodes[n].name = names[n];
        scene.nodes[n].parent = n == kRoot ? -1 : n == kStill ? kRoot : kStill;
    }
    scene.nodes[kStill].nodeToParent.m[1][3] = 1;
    ImportedMesh mesh;
    mesh.positions = {{0, 0, 0}, {0, 2, 0}, {1, 1, 0}};
    mesh.triangles = {{0, 1, 2}};
    ImportedSkinBone bone;
    bone.name = "still";
    bone.node = kStill;
    bone.meshToBone = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0};
    bone.weights = {{0, 1}, {1, 1}, {2, 1}};
    mesh.skin.push_back(bone);
    scene.meshes.push_back(mesh);
    scene.nodes[kRoot].meshes = {0};
    if (c.stillHasMesh)
        scene.nodes[kStill].meshes = {0};

    ImportedClip clip;
    clip.durationSeconds = 1;
    clip.ticksPerSecond = 1;
    if (c.childrenAreKeyed) {
        ImportedChannel sliding;
        sliding.node = kSliding;
        sliding.positions = {{0, {0, 0, 1}}, {1, {0, 0.5f, 1}}};
        clip.channels.push_back(sliding);
        ImportedChannel turning;
        turning.node = kTurning;
        turning.rotations = {{0, {1, 0, 0, 0}}, {1, {0.7071068f, 0, 0, 0.7071068f}}};
        clip.channels.push_back(turning);
    }
    if (c.stillIsKeyed) {
        ImportedChannel still;
        still.node = kStill;
        still.rotations = {{0, {1, 0, 0, 0}}, {1, {0.7071068f, 0.7071068f, 0, 0}}};
        clip.channels.push_back(still);
    }
    scene.clips.push_back(clip);
    return scene;
}

class JointSeparation : public ::testing::TestWithParam<SeparationCase> {};

TEST_P(JointSeparation, MovesOnlyTheStillBoneAndKeepsEveryOtherPlace) {
    const SeparationCase& c = GetParam();
    ImportedScene scene = Scene(c);
    const ImportedScene before = scene;
    const std::vector<std::string> notes = SeparateMergingBones(scene, {0});
    ASSERT_EQ(notes.size(), c.moved ? 1u : 0u);

    const SourcePose was(before), is(scene);
    for (double seconds : {0.0, 0.5, 1.0}) {
        const std::vector<Affine> oldWorld = was.World(0, seconds), newWorld = is.World(0, seconds);
        for (int n = 0; n < kNodes; ++n) {
            const double off = Distance(oldWorld[n].Translation(), newWorld[n].Translation());
            if (n == kStill && c.moved) {
                EXPECT_GE(off, 2 * kMergeDistance) << seconds << " s";
                EXPECT_LT(off, 0.01) << seconds << " s";
            } else {
                EXPECT_LT(off, 1e-6) << scene.nodes[n].name << " at " << seconds << " s";
            }
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LT(Distance(oldWorld[n].Axis(axis), newWorld[n].Axis(axis)), 1e-6) << scene.nodes[n].name;
        }
    }
    if (!c.moved)
        return;
    EXPECT_NE(notes[0].find("bone 'still' moved "), std::string::npos) << notes[0];
    // The bind matrix still takes the mesh into the bone's frame, now moved.
    const Affine bind = AffineFromRows(scene.meshes[0].skin[0].meshToBone.data());
    const Affine product = bind * is.World(-1, 0)[kStill];
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_LT(Distance(product.Axis(axis), Affine().Axis(axis)), 1e-6);
    EXPECT_LT(Distance(product.Translation(), Vec3d{0, 0, 0}), 1e-6);
    // Each of the three keeps a joint of its own.
    const BoneChoice choice = ChooseBones(scene, is.World(0, 0));
    for (int n : {kStill, kTurning, kSliding})
        EXPECT_TRUE(choice.nodes[n].ownJoint) << scene.nodes[n].name;
}

INSTANTIATE_TEST_SUITE_P(Cases, JointSeparation,
                         ::testing::Values(SeparationCase{"StillUnderMovingBones", false, true, false, true},
                                           // Bones that share a place and move alike: merging loses nothing.
                                           SeparationCase{"NothingMoves", false, false, false, false},
                                           // Both move: neither can step aside without keys of its own.
                                           SeparationCase{"BothMove", true, true, false, false},
                                           // Moving it would take its mesh along.
                                           SeparationCase{"StillCarriesAMesh", false, true, true, false}),
                         [](const ::testing::TestParamInfo<SeparationCase>& info) { return info.param.name; });

} // namespace
