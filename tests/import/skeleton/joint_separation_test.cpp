// Bones the exporter would merge although their merge loses motion: one of
// them steps aside (the one that needs no keys for it, if either), and
// nothing else moves.
#include <gtest/gtest.h>

#include <cmath>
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
    bool stillIsKeyed;     // the bone under the others has keys of its own
    bool childrenAreKeyed; // the bones on it turn and slide
    bool stillHasMesh;
    int moved; // the node set aside, or -1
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

TEST_P(JointSeparation, MovesOneOfTheTwoAndKeepsEveryOtherPlace) {
    const SeparationCase& c = GetParam();
    ImportedScene scene = Scene(c);
    const ImportedScene before = scene;
    const BoneSeparation separation = SeparateMergingBones(scene, {0});
    const std::vector<std::string> notes = SeparationNotes(separation);
    ASSERT_EQ(notes.size(), c.moved >= 0 ? 1u : 0u);
    EXPECT_TRUE(separation.merged.empty());

    // At the keys and between them: the one set aside turns as before, its
    // place carried round its circle; every other node stays.
    const SourcePose was(before), is(scene);
    for (double seconds : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const std::vector<Affine> oldWorld = was.World(0, seconds), newWorld = is.World(0, seconds);
        for (int n = 0; n < kNodes; ++n) {
            const double off = Distance(oldWorld[n].Translation(), newWorld[n].Translation());
            if (n == c.moved) {
                // Half the merge distance again clear of it, and no farther.
                EXPECT_NEAR(off, 1.5 * kMergeDistance, 1e-6 + separation.largestChord) << seconds << " s";
            } else {
                EXPECT_LT(off, 1e-6) << scene.nodes[n].name << " at " << seconds << " s";
            }
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LT(Distance(oldWorld[n].Axis(axis), newWorld[n].Axis(axis)), 1e-6) << scene.nodes[n].name;
        }
    }
    if (c.moved < 0)
        return;
    EXPECT_EQ(separation.moved, 1u);
    EXPECT_EQ(notes[0].rfind("1 bone shares a place with another bone at time 0; it was set 0.00075 aside, ", 0), 0u)
        << notes[0];
    // The times its circle adds between keys are keys of every bone that
    // turns there: readers that blend turns otherwise than the source's
    // slerp still show each key as it is.
    for (const ImportedChannel& moved : scene.clips[0].channels) {
        if (moved.node != c.moved)
            continue;
        for (const ImportedChannel& channel : scene.clips[0].channels) {
            if (channel.rotations.size() < 2)
                continue;
            for (const ImportedVectorKey& key : moved.positions) {
                bool keyed = false;
                for (const ImportedRotationKey& turn : channel.rotations)
                    keyed = keyed || turn.seconds == key.seconds;
                EXPECT_TRUE(keyed) << scene.nodes[channel.node].name << " at " << key.seconds << " s";
                // On the host's ticks, where the file keeps its keys.
                EXPECT_DOUBLE_EQ(key.seconds * 4800, std::round(key.seconds * 4800)) << key.seconds;
            }
        }
    }
    // The moved frame keeps a constant offset: its place is the old one
    // plus the offset as the bone turns, within the chord between keys.
    for (double seconds : {0.0, 0.3, 0.5, 1.0}) {
        const Affine oldWorld = was.World(0, seconds)[c.moved], newWorld = is.World(0, seconds)[c.moved];
        const Vec3d offset = Apply(Inverse(oldWorld), newWorld.Translation());
        const Vec3d atZero = Apply(Inverse(was.World(0, 0)[c.moved]), is.World(0, 0)[c.moved].Translation());
        EXPECT_LT(Distance(offset, atZero), 1e-6 + separation.largestChord) << seconds << " s";
    }
    EXPECT_LT(separation.largestChord, 1e-6 * separation.modelSize);
    // The bind matrix still takes the mesh into the still bone's frame.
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

// Both carry the skin's mesh: neither can step aside, and the note says
// which bone is merged, into which, and how far off it leaves things.
TEST(JointSeparationLimits, BonesThatCannotMoveAreMergedWithANote) {
    ImportedScene scene = Scene({"", true, true, true, -1});
    scene.nodes[kTurning].meshes = {0};
    const BoneSeparation separation = SeparateMergingBones(scene, {0});
    EXPECT_EQ(separation.moved, 0u);
    ASSERT_EQ(separation.merged.size(), 1u);
    EXPECT_EQ(separation.merged[0].rfind("bone 'turning' shares a place with bone 'still' at time 0 and neither can "
                                         "be set aside",
                                         0),
              0u)
        << separation.merged[0];
    EXPECT_NE(separation.merged[0].find("off by up to "), std::string::npos) << separation.merged[0];
    EXPECT_EQ(SeparationNotes(separation), separation.merged);
}

// A node that carries nothing and only moves, on the place of its only
// child that only turns: the two become one node with both motions, and
// the node is no bone any more.
TEST(JointFusion, AnEmptyMovingNodeFusesIntoItsTurningChild) {
    ImportedScene scene;
    scene.nodes.resize(3);
    scene.nodes[0].name = "root";
    scene.nodes[1].name = "mover";
    scene.nodes[1].parent = 0;
    scene.nodes[1].nodeToParent.m[1][3] = 1;
    scene.nodes[2].name = "turner";
    scene.nodes[2].parent = 1;
    ImportedClip clip;
    clip.durationSeconds = 1;
    ImportedChannel mover, turner;
    mover.node = 1;
    mover.positions = {{0, {0, 1, 0}}, {0.5, {1, 1, 0}}, {1, {1, 2, 0}}};
    turner.node = 2;
    turner.rotations = {{0, {1, 0, 0, 0}}, {1, {0.7071068f, 0, 0, 0.7071068f}}};
    clip.channels = {mover, turner};
    scene.clips.push_back(clip);
    const ImportedScene before = scene;

    const BoneSeparation separation = SeparateMergingBones(scene, {0});
    EXPECT_EQ(separation.fused, 1u);
    EXPECT_EQ(separation.moved, 0u);
    EXPECT_EQ(scene.nodes[2].parent, 0);
    const SourcePose was(before), is(scene);
    for (double seconds : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        const Affine oldWorld = was.World(0, seconds)[2], newWorld = is.World(0, seconds)[2];
        EXPECT_LT(Distance(oldWorld.Translation(), newWorld.Translation()), 1e-6) << seconds << " s";
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LT(Distance(oldWorld.Axis(axis), newWorld.Axis(axis)), 1e-6) << seconds << " s";
    }
    const BoneChoice choice = ChooseBones(scene, is.World(0, 0));
    EXPECT_FALSE(choice.nodes[1].bone);
    EXPECT_TRUE(choice.nodes[2].ownJoint);
    EXPECT_EQ(SeparationNotes(separation)
                  .front()
                  .rfind("1 node that carries nothing of its own sits where its only "
                         "child does",
                         0),
              0u);

    // Both turning: the product would not play as the two do between keys,
    // so the child is set aside instead.
    ImportedScene both = before;
    both.clips[0].channels[0].rotations = {{0, {1, 0, 0, 0}}, {1, {0.7071068f, 0.7071068f, 0, 0}}};
    const BoneSeparation apart = SeparateMergingBones(both, {0});
    EXPECT_EQ(apart.fused, 0u);
    EXPECT_EQ(apart.moved, 1u);
}

// The notes on bones set aside: one bone in the singular, and how far at
// most in two significant digits, rounded up; and on nodes fused.
TEST(SeparationNotes, SayHowFarInTwoDigitsRoundedUp) {
    const struct {
        std::size_t moved;
        double offset;
        const char* start;
    } cases[] = {
        {1, 0.00075, "1 bone shares a place with another bone at time 0; it was set 0.00075 aside, "},
        {3, 0.00307135, "3 bones share a place with others at time 0; each was set at most 0.0031 aside, "},
        {2, 0.0030001, "2 bones share a place with others at time 0; each was set at most 0.0031 aside, "},
        {2, 0.0026, "2 bones share a place with others at time 0; each was set at most 0.0026 aside, "},
        {2, 12.34, "2 bones share a place with others at time 0; each was set at most 13 aside, "},
        {2, 345, "2 bones share a place with others at time 0; each was set at most 350 aside, "},
    };
    // And the nodes fused, one or several.
    BoneSeparation fused;
    fused.fused = 1;
    EXPECT_EQ(SeparationNotes(fused),
              std::vector<std::string>{"1 node that carries nothing of its own sits where its only child does; it "
                                       "became one joint with the child, named after the child, which plays both "
                                       "motions"});
    fused.fused = 2;
    EXPECT_EQ(SeparationNotes(fused),
              std::vector<std::string>{"2 nodes that carry nothing of their own sit where their only children do; "
                                       "each became one joint with its child, named after the child, which plays "
                                       "both motions"});
    for (const auto& c : cases) {
        BoneSeparation separation;
        separation.moved = c.moved;
        separation.largestOffset = c.offset;
        separation.modelSize = 1;
        const std::vector<std::string> notes = SeparationNotes(separation);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].rfind(c.start, 0), 0u) << notes[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JointSeparation,
                         ::testing::Values(SeparationCase{"StillUnderMovingBones", false, true, false, kStill},
                                           // Bones that share a place and move alike: merging loses nothing.
                                           SeparationCase{"NothingMoves", false, false, false, -1},
                                           // Both turn: the merged one keeps its pivot on its circle.
                                           SeparationCase{"BothMove", true, true, false, kTurning},
                                           // Moving the still one would take its skinned mesh along.
                                           SeparationCase{"StillCarriesAMesh", false, true, true, kTurning}),
                         [](const ::testing::TestParamInfo<SeparationCase>& info) { return info.param.name; });

} // namespace
