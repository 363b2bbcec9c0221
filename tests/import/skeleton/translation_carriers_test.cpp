// Translation carriers: a joint that both turns at rest and moves gets a
// parent bone that carries its moves without turning, a constant offset away
// from it and clear of every other bone; every other bone keeps its rest and
// keys. Bone choices and sampled keys are made by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "import/skeleton/translation_carriers.h"
#include "support/imported_records.h"
#include "support/test_support.h"

namespace {

const double kPi = 3.14159265358979323846;

ChosenNode Joint(std::int32_t jointParent, bool ownJoint = true) {
    ChosenNode chosen;
    chosen.bone = chosen.animated = true;
    chosen.ownJoint = ownJoint;
    chosen.jointParent = jointParent;
    return chosen;
}

// root (0, no bone) - hip (1, at y 1) - knee (2, a unit above, turned a
// quarter about z at rest) - toe (3, a unit along the knee's x); pin (4), a
// bone under the root, far away unless a case puts it in the way. The knee
// moves from (0, 1, 0) to (0.5, 1, 0) against the hip, and turns.
struct Leg {
    ImportedScene scene;
    BoneChoice bones;
    KeySampling keys;
    std::vector<Affine> rest, zero;
    Leg() {
        scene.nodes = {Node("root", -1), Node("hip", 0), Node("knee", 1), Node("toe", 2), Node("pin", 0)};
        bones.nodes = {ChosenNode{}, Joint(-1), Joint(1), Joint(2), Joint(-1)};
        const Affine hip = Translated(0, 1, 0), knee = hip * ComposeTRS({0, 1, 0}, AxisTurn(2, kPi / 2), {1, 1, 1});
        rest = {Affine{}, hip, knee, knee * Translated(1, 0, 0), Translated(50, 0, 0)};
        zero = rest;
        keys.nodes.resize(5);
        SampledNode& moving = keys.nodes[2];
        moving.positions = {{0, {0, 1, 0}}, {1, {0.5, 1, 0}}};
        moving.rotations = {{0, RotationOf(knee)}, {1, RotationOf(knee)}};
        moving.largestMove = 0.5;
    }
    PlacedBones Place(double modelSize = 2) const {
        return AddTranslationCarriers(scene, bones, keys, rest, zero, modelSize);
    }
};

struct NoCarrierCase {
    const char* name;
    bool turnedAtRest;
    double largestMove;
    bool ownJoint;
    bool positionKeys;
    bool keepsMoves;
    std::size_t dropped;
};

// The model's size is 2: moves up to 2e-6 count as still.
const NoCarrierCase kNoCarrier[] = {
    {"MovesWithoutTurningAtRest", false, 0.5, true, true, true, 0},
    {"TurnsAndMovesNoFartherThanStill", true, 2e-6, true, true, false, 1},
    {"TurnsAndMovesMergedIntoAnotherJoint", true, 0.5, false, true, true, 0},
    {"TurnsWithoutPositionKeys", true, 0, true, false, false, 0},
    {"JustPastStill", false, 2.1e-6, true, true, true, 0},
};

class NoCarrier : public ::testing::TestWithParam<NoCarrierCase> {};

} // namespace

// Bones in the scene's order, each carrier right before its joint: the
// carrier takes the joint's moves shifted by its offset (along +x first, at
// 1 % of the model's size, here 0.02), the joint stays at minus that offset
// under it with its turn, its rotation keys and its name.
TEST(TranslationCarriers, AJointThatTurnsAtRestAndMovesGetsACarrier) {
    const Leg leg;
    const PlacedBones placed = leg.Place();
    ASSERT_EQ(placed.bones.size(), 5u);
    EXPECT_EQ(placed.carriers, 1u);
    EXPECT_EQ(placed.droppedPositionChannels, 0u);
    EXPECT_EQ(placed.boneOfNode, (std::vector<std::int32_t>{-1, 0, 2, 3, 4}));

    const PlannedBone& hip = placed.bones[0];
    EXPECT_EQ(hip.name, "hip");
    EXPECT_EQ(hip.parent, -1);
    EXPECT_TRUE(NearAffine(hip.restLocal, Translated(0, 1, 0)));

    const PlannedBone& carrier = placed.bones[1];
    EXPECT_TRUE(carrier.carrier);
    EXPECT_EQ(carrier.name, "knee_move");
    EXPECT_EQ(carrier.node, 2);
    EXPECT_EQ(carrier.parent, 0);
    EXPECT_TRUE(NearAffine(carrier.restLocal, Translated(0.02, 1, 0), 1e-12));
    EXPECT_TRUE(carrier.rotations.empty());
    ASSERT_EQ(carrier.positions.size(), 2u);
    EXPECT_EQ(carrier.positions[0].position, (Vec3d{0.02, 1, 0}));
    EXPECT_EQ(carrier.positions[1].position, (Vec3d{0.52, 1, 0}));
    EXPECT_EQ(carrier.positionKeyTimes, (std::vector<double>{0, 1}));

    const PlannedBone& knee = placed.bones[2];
    EXPECT_FALSE(knee.carrier);
    EXPECT_EQ(knee.name, "knee");
    EXPECT_EQ(knee.parent, 1);
    EXPECT_TRUE(knee.positions.empty());
    EXPECT_TRUE(knee.positionKeyTimes.empty());
    EXPECT_EQ(knee.rotations.size(), 2u);
    EXPECT_EQ(knee.rotationKeyTimes, (std::vector<double>{0, 1}));
    // The carrier and the joint together stand where the joint stood.
    EXPECT_TRUE(NearAffine(carrier.restLocal * knee.restLocal, Inverse(leg.rest[1]) * leg.rest[2], 1e-12));

    const PlannedBone& toe = placed.bones[3];
    EXPECT_EQ(toe.parent, 2);
    EXPECT_TRUE(NearAffine(toe.restLocal, Translated(1, 0, 0), 1e-12));
}

// The offset lands on no other bone: pin stands at +x of the knee at rest
// and at -x at time 0 (where the exporter merges bones), so the carrier
// takes +y. Its length grows with the model: 1 % of its size, at least 0.01.
TEST(TranslationCarriers, TheCarrierLandsClearOfEveryBoneAtRestAndAtTimeZero) {
    Leg leg;
    leg.rest[4] = Translated(0.02, 2, 0);
    leg.zero[4] = Translated(-0.02, 2, 0);
    const PlacedBones placed = leg.Place();
    ASSERT_EQ(placed.bones.size(), 5u);
    EXPECT_TRUE(NearAffine(placed.bones[1].restLocal, Translated(0, 1.02, 0), 1e-12));

    const Leg large;
    EXPECT_TRUE(NearAffine(large.Place(300).bones[1].restLocal, Translated(3, 1, 0), 1e-12));
    const Leg small;
    EXPECT_TRUE(NearAffine(small.Place(0.1).bones[1].restLocal, Translated(0.01, 1, 0), 1e-12));
}

TEST_P(NoCarrier, TheBoneKeepsItsRestAndItsMovesOrDropsThemWhenStill) {
    const NoCarrierCase& c = GetParam();
    Leg leg;
    if (!c.turnedAtRest) {
        leg.rest[2] = leg.rest[1] * Translated(0, 1, 0);
        leg.rest[3] = leg.rest[2] * Translated(1, 0, 0);
        leg.zero = leg.rest;
    }
    leg.keys.nodes[2].largestMove = c.largestMove;
    leg.bones.nodes[2].ownJoint = c.ownJoint;
    if (!c.positionKeys)
        leg.keys.nodes[2].positions.clear();
    const PlacedBones placed = leg.Place();
    EXPECT_EQ(placed.carriers, 0u);
    ASSERT_EQ(placed.bones.size(), 4u);
    EXPECT_EQ(placed.boneOfNode, (std::vector<std::int32_t>{-1, 0, 1, 2, 3}));
    const PlannedBone& knee = placed.bones[1];
    EXPECT_EQ(knee.parent, 0);
    EXPECT_TRUE(NearAffine(knee.restLocal, Inverse(leg.rest[1]) * leg.rest[2], 1e-12));
    EXPECT_EQ(knee.positions.size(), c.keepsMoves ? 2u : 0u);
    EXPECT_EQ(knee.positionKeyTimes, (c.keepsMoves ? std::vector<double>{0, 1} : std::vector<double>{}));
    EXPECT_EQ(placed.droppedPositionChannels, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(Table, NoCarrier, ::testing::ValuesIn(kNoCarrier),
                         [](const ::testing::TestParamInfo<NoCarrierCase>& info) { return TestName(info.param.name); });
