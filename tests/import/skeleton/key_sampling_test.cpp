// Key sampling poses, at each key time, only the nodes that need it and their
// ancestors: every planned key must be, to the bit, what the whole scene
// posed at that time gives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "import/skeleton/skeleton_plan.h"
#include "import/posing/source_pose.h"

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
