// Key sampling poses, at each key time, only the nodes that need it and their
// ancestors: every planned key must be, to the bit, what the whole scene
// posed at that time gives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "import/skeleton/key_sampling.h"
#include "import/skeleton/skeleton_plan.h"
#include "import/posing/source_pose.h"
#include "support/imported_records.h"

namespace {

ImportedRotationKey Turn(double seconds, float angle) {
    return {seconds, {std::cos(angle / 2), 0, std::sin(angle / 2), 0}};
}

// root - a (keyed at 0, 0.1, 0.3) - helper (still, turned and scaled) -
// b (keyed at 0.05, 0.2) - c (keyed at 0.15, turning and moving): no two
// bones share a key time inside the clip.
ImportedScene ChainKeyedAtOwnTimes() {
    ImportedScene scene;
    scene.nodes.resize(5);
    const char* names[] = {"root", "a", "helper", "b", "c"};
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        scene.nodes[n].name = names[n];
        scene.nodes[n].parent = static_cast<std::int32_t>(n) - 1;
        scene.nodes[n].nodeToParent.m[1][3] = 0.5f;
    }
    SourceMatrix& helper = scene.nodes[2].nodeToParent;
    helper.m[0][0] = 0, helper.m[0][1] = -2, helper.m[1][0] = 2, helper.m[1][1] = 0;
    ImportedClip clip;
    clip.durationSeconds = 0.3;
    ImportedChannel a, b, c;
    a.node = 1, b.node = 3, c.node = 4;
    a.rotations = {Turn(0, 0.1f), Turn(0.1, 0.4f), Turn(0.3, -0.2f)};
    b.rotations = {Turn(0.05, 0.3f), Turn(0.2, 0.9f)};
    c.rotations = {Turn(0.15, 0.5f)};
    c.positions = {{0.15, {0.2f, 0.5f, 0}}};
    clip.channels = {a, b, c};
    scene.clips.push_back(clip);
    return scene;
}

ImportedVectorKey Move(double seconds, float x, float y, float z) { return {seconds, {x, y, z}}; }

ChosenNode Bone(bool ownJoint, std::int32_t jointParent, bool animated = true) {
    ChosenNode chosen;
    chosen.bone = true;
    chosen.animated = animated;
    chosen.ownJoint = ownJoint;
    chosen.jointParent = jointParent;
    return chosen;
}

// root (0) - p (1, a joint, turned at 0.1 and 0.4) - a (2, merged into p's
// joint, turned at 0.3 and moved at 0.6) - b (3, a joint under p's, turned
// at 0.5) - c (4, a still joint under b's). A second clip of half a second
// turns p at 0.2. Every node stands a unit above its parent, a turned a
// little.
struct MergedChain {
    ImportedScene scene;
    BoneChoice bones;
    std::vector<PlacedClip> clips;
    MergedChain() {
        scene.nodes = {Node("root", -1), Node("p", 0), Node("a", 1), Node("b", 2), Node("c", 3)};
        for (std::size_t n = 1; n < 5; ++n)
            scene.nodes[n].nodeToParent = ToSource(Translated(0, 1, 0));
        scene.nodes[2].nodeToParent = ToSource(ComposeTRS({0, 1, 0}, AxisTurn(0, 0.2), {1, 1, 1}));
        ImportedChannel p, a, b, pLater;
        p.node = pLater.node = 1, a.node = 2, b.node = 3;
        p.rotations = {Turn(0.1, 0.2f), Turn(0.4, 0.6f)};
        a.rotations = {Turn(0.3, -0.4f)};
        a.positions = {Move(0.6, 0, 1.5f, 0)};
        b.rotations = {Turn(0.5, 0.8f)};
        pLater.rotations = {Turn(0.2, 1.0f)};
        scene.clips = {ImportedClip{"first", 1, {p, a, b}, 30}, ImportedClip{"second", 0.5, {pLater}, 30}};
        bones.nodes = {ChosenNode{}, Bone(true, -1), Bone(false, -1), Bone(true, 1), Bone(true, 3, false)};
        bones.nodes[2].standIn = 1;
        clips = {PlacedClip{0, 0, 1, 0, 30}, PlacedClip{1, 1 + 1.0 / 30, 0.5, 31, 46}};
    }
};

template <class Key>
std::vector<double> TimesOf(const std::vector<Key>& keys) {
    std::vector<double> times;
    for (const Key& key : keys)
        times.push_back(key.seconds);
    return times;
}

} // namespace

TEST(KeySampling, KeysAreTheWholeScenePosedAtTheirTimes) {
    const ImportedScene scene = ChainKeyedAtOwnTimes();
    const SkeletonPlan plan = PlanSkeleton(scene, {0}, 30);
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    const SourcePose pose(scene);
    std::size_t checked = 0;
    for (const PlannedBone& bone : plan.bones) {
        if (bone.carrier)
            continue;
        const std::size_t node = static_cast<std::size_t>(bone.node);
        const std::int32_t parent = scene.nodes[node].parent;
        const bool parentIsBone = parent >= 0 && plan.boneOfNode[static_cast<std::size_t>(parent)] >= 0;
        for (const PlannedRotationKey& key : bone.rotations) {
            const std::vector<Affine> world = pose.World(0, key.seconds);
            const Affine parentWorld = parentIsBone ? WithoutScale(world[static_cast<std::size_t>(parent)]) : Affine{};
            const Quatd expected = RotationOf(Inverse(parentWorld) * WithoutScale(world[node]));
            EXPECT_EQ(key.rotation.w, expected.w) << bone.name << " at " << key.seconds;
            EXPECT_EQ(key.rotation.x, expected.x) << bone.name << " at " << key.seconds;
            EXPECT_EQ(key.rotation.y, expected.y) << bone.name << " at " << key.seconds;
            EXPECT_EQ(key.rotation.z, expected.z) << bone.name << " at " << key.seconds;
            ++checked;
        }
    }
    // a at 0, 0.1 and 0.3; b at 0, 0.05, 0.2 and 0.3 (a and the helper posed
    // where neither has a key); c at 0, 0.15 and 0.3. The helper has none.
    EXPECT_EQ(checked, 10u);
}

// A bone some clip keys is sampled in every placed clip, at its ends and its
// keys within them, on the timeline; a joint also at the times of the bones
// merged between it and its joint's parent, for both kinds of key; a merged
// bone at its own only; a still bone not at all.
TEST(KeySampling, TimesAreEachClipsEndsAndTheKeysWithinThem) {
    const MergedChain chain;
    const SourcePose pose(chain.scene);
    const std::vector<Affine> rest = pose.World(-1, 0);
    const KeySampling keys = SampleKeys(chain.scene, pose, chain.clips, chain.bones, rest);
    ASSERT_EQ(keys.nodes.size(), 5u);
    const double second = 1 + 1.0 / 30;
    EXPECT_EQ(TimesOf(keys.nodes[1].rotations),
              (std::vector<double>{0, 0.1, 0.4, 1, second, second + 0.2, second + 0.5}));
    EXPECT_TRUE(keys.nodes[1].positions.empty());
    EXPECT_EQ(TimesOf(keys.nodes[2].rotations), (std::vector<double>{0, 0.3, 1, second, second + 0.5}));
    EXPECT_EQ(TimesOf(keys.nodes[2].positions), (std::vector<double>{0, 0.6, 1, second, second + 0.5}));
    EXPECT_EQ(TimesOf(keys.nodes[3].rotations), (std::vector<double>{0, 0.3, 0.5, 0.6, 1, second, second + 0.5}));
    EXPECT_EQ(TimesOf(keys.nodes[3].positions), (std::vector<double>{0, 0.3, 0.6, 1, second, second + 0.5}));
    EXPECT_TRUE(keys.nodes[4].rotations.empty());
    EXPECT_TRUE(keys.nodes[4].positions.empty());
    EXPECT_TRUE(keys.nodes[0].rotations.empty());
    EXPECT_EQ(keys.scaledBones, 0u);
}

// Each key is, to the bit, the bone's unscaled transform relative to its
// source parent bone with the clip posed at the key's time in that clip.
TEST(KeySampling, EachKeyIsTheBoneAgainstItsParentAtThatTime) {
    const MergedChain chain;
    const SourcePose pose(chain.scene);
    const KeySampling keys = SampleKeys(chain.scene, pose, chain.clips, chain.bones, pose.World(-1, 0));
    std::size_t checked = 0;
    for (std::size_t node = 1; node < 5; ++node) {
        const std::size_t parent = static_cast<std::size_t>(chain.scene.nodes[node].parent);
        auto local = [&](double seconds) {
            const PlacedClip& placed = seconds < 1.01 ? chain.clips[0] : chain.clips[1];
            const std::vector<Affine> world = pose.World(placed.clip, seconds - placed.startSeconds);
            const Affine parentWorld = parent > 0 ? WithoutScale(world[parent]) : Affine{};
            return Inverse(parentWorld) * WithoutScale(world[node]);
        };
        for (const PlannedRotationKey& key : keys.nodes[node].rotations) {
            const Quatd expected = RotationOf(local(key.seconds));
            EXPECT_EQ(key.rotation.w, expected.w) << node << " at " << key.seconds;
            EXPECT_EQ(key.rotation.x, expected.x) << node << " at " << key.seconds;
            EXPECT_EQ(key.rotation.y, expected.y) << node << " at " << key.seconds;
            EXPECT_EQ(key.rotation.z, expected.z) << node << " at " << key.seconds;
            ++checked;
        }
        for (const PlannedPositionKey& key : keys.nodes[node].positions) {
            EXPECT_EQ(key.position, local(key.seconds).Translation()) << node << " at " << key.seconds;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 7u + 5 + 5 + 7 + 6);
}

// hip moves from its rest (0, 1, 0) to (3, 1, 4): 5 at the most. skin is
// keyed by no clip, but rests turned (a skin's bind pose): it is sampled for
// rotations at the clip's ends, its keys the clip's pose, not its rest. grow
// scales in x; big keeps one scale throughout: only grow counts.
TEST(KeySampling, RestsThatAreNotTheirOwnAreSampledAndMovesAndScalesMeasured) {
    ImportedScene scene;
    scene.nodes = {Node("root", -1), Node("hip", 0), Node("skin", 1), Node("grow", 1), Node("big", 1)};
    scene.nodes[1].nodeToParent = ToSource(Translated(0, 1, 0));
    ImportedChannel hip, grow, big;
    hip.node = 1, grow.node = 3, big.node = 4;
    hip.positions = {Move(0, 0, 1, 0), Move(2, 3, 1, 4)};
    grow.scales = {Move(0, 1, 1, 1), Move(1, 2, 1, 1)};
    big.scales = {Move(0, 2, 2, 2), Move(1, 2, 2, 2)};
    scene.clips = {ImportedClip{"walk", 2, {hip, grow, big}, 30}};
    BoneChoice bones;
    bones.nodes = {ChosenNode{}, Bone(true, -1), Bone(true, 1, false), Bone(true, 1), Bone(true, 1)};
    const SourcePose pose(scene);
    std::vector<Affine> rest = pose.World(-1, 0);
    rest[2] = rest[1] * ComposeTRS({0, 0, 0}, AxisTurn(0, 0.5), {1, 1, 1});
    const KeySampling keys = SampleKeys(scene, pose, {PlacedClip{0, 0, 2, 0, 60}}, bones, rest);
    EXPECT_DOUBLE_EQ(keys.nodes[1].largestMove, 5.0);
    EXPECT_EQ(TimesOf(keys.nodes[2].rotations), (std::vector<double>{0, 2}));
    for (const PlannedRotationKey& key : keys.nodes[2].rotations)
        EXPECT_EQ(key.rotation.w, 1.0) << key.seconds;
    EXPECT_TRUE(keys.nodes[2].positions.empty());
    EXPECT_EQ(keys.nodes[2].largestMove, 0.0);
    EXPECT_EQ(keys.scaledBones, 1u);
}
