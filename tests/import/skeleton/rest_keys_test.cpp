// Rest keys: a skeleton without keys gets one rotation and one position key
// at time 0 per bone, holding its rest; one with any key stays as it is.
#include <gtest/gtest.h>

#include "import/skeleton/rest_keys.h"

namespace {

// Neither bone gets keys or key times, so each test adds only what it needs. Hip's rest is a pure
// move, Spine's a turn with a move.
SkeletonPlan TwoBones() {
    SkeletonPlan plan;
    PlannedBone hip;
    hip.name = "Hip";
    hip.restLocal.m[0][3] = 2;
    PlannedBone spine;
    spine.name = "Spine";
    spine.parent = 0;
    // Normalizing gives w about 0.894 and y about 0.447. This assignment replaces the whole
    // matrix, so the translation has to be set after it.
    spine.restLocal = RotationMatrix(Normalized(Quatd{1, 0, 0.5, 0}));
    spine.restLocal.m[1][3] = 1;
    plan.bones = {hip, spine};
    return plan;
}

TEST(RestKeys, BonesWithoutKeysHoldTheirRestAtTimeZero) {
    SkeletonPlan plan = TwoBones();
    ASSERT_TRUE(GiveRestKeys(plan));
    for (const PlannedBone& bone : plan.bones) {
        SCOPED_TRACE(bone.name);
        ASSERT_EQ(bone.rotations.size(), 1u);
        ASSERT_EQ(bone.positions.size(), 1u);
        EXPECT_EQ(bone.rotations[0].seconds, 0.0);
        EXPECT_EQ(bone.positions[0].seconds, 0.0);
        const Quatd rest = RotationOf(bone.restLocal);
        // Both rests turn about y at most, so w and y carry the whole rotation.
        EXPECT_NEAR(bone.rotations[0].rotation.w, rest.w, 1e-12);
        EXPECT_NEAR(bone.rotations[0].rotation.y, rest.y, 1e-12);
        EXPECT_EQ(bone.positions[0].position, bone.restLocal.Translation());
        EXPECT_EQ(bone.rotationKeyTimes, std::vector<double>{0.0});
        EXPECT_EQ(bone.positionKeyTimes, std::vector<double>{0.0});
    }
}

TEST(RestKeys, AnyKeyOrNoBoneLeavesThePlanAsItIs) {
    SkeletonPlan keyed = TwoBones();
    // Only the second bone is keyed: Hip staying empty below shows that one keyed bone holds back
    // rest keys for the whole plan.
    keyed.bones[1].rotationKeyTimes = {0.5};
    keyed.bones[1].rotations = {{0.5, Quatd{}}};
    EXPECT_FALSE(GiveRestKeys(keyed));
    EXPECT_TRUE(keyed.bones[0].rotations.empty());
    EXPECT_TRUE(keyed.bones[0].positions.empty());
    EXPECT_EQ(keyed.bones[1].rotations.size(), 1u);

    SkeletonPlan empty;
    EXPECT_FALSE(GiveRestKeys(empty));
}

} // namespace
