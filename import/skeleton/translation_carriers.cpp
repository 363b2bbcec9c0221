#include "import/skeleton/translation_carriers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "import/skeleton/point_grid.h"

namespace {

using NodeIndex = std::int32_t;

// A carrier's shortest distance from its joint, for small models: twenty of
// the exporter's merge distances, so that the two never become one joint.
// Written as the double 0.01 rather than derived from the float merge
// distance, whose twentyfold is a few bits larger.
const double kShortestCarrierOffset = 0.01;

// The largest difference between a rotation's matrix and the identity.
double TurnOf(const Affine& a) {
    double largest = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::fabs(a.m[r][c] - (r == c ? 1.0 : 0.0)));
    return largest;
}

Affine Translation(const Vec3d& t) {
    Affine a;
    for (int r = 0; r < 3; ++r)
        a.m[r][3] = t[r];
    return a;
}

Affine RotationPart(const Affine& a) {
    Affine r = a;
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = 0;
    return r;
}

// Where a bone stands against its parent bone at rest, and its keys.
struct BoneMotion {
    Affine parentAtRest; // the parent bone's node, unscaled; identity for a top bone
    Affine restLocal;
    std::vector<PlannedPositionKey> moves; // empty when they never move the joint
    std::vector<double> moveTimes;
    std::vector<double> turnTimes;
};

// Where bones and carriers stand, at rest and at time 0: a carrier must be
// clear of them at both, at time 0 because the exporter merges bones by
// their places then.
struct TakenPlaces {
    PointGrid atRest{2 * kMergeDistance}, atZero{2 * kMergeDistance};
};

// Where a joint stands at one time and how its source parent bone turns
// then (identity for none): an offset in the carrier's frame lands at
// jointAt + parentTurn * offset.
struct JointPlace {
    Vec3d jointAt{0, 0, 0};
    Affine parentTurn;
};

JointPlace PlaceOf(const ImportedScene& scene, std::int32_t parentBone, const std::vector<Affine>& world,
                   std::size_t node) {
    JointPlace place;
    place.jointAt = world[node].Translation();
    const NodeIndex sourceParent = scene.nodes[node].parent;
    if (parentBone >= 0 && sourceParent >= 0)
        place.parentTurn = RotationPart(WithoutScale(world[static_cast<std::size_t>(sourceParent)]));
    return place;
}

// Where the carrier of a joint sits: an offset in the carrier's frame, which
// does not turn against the parent's, so that the carrier stays the same
// distance from the joint at every time. The first axis direction, at the
// shortest length from offsetLength up, that lands on no bone and no other
// carrier, at rest and at time 0 (taken, to which it is added).
Vec3d CarrierOffset(const JointPlace& atRest, const JointPlace& atZero, double offsetLength, TakenPlaces& taken) {
    auto landing = [](const JointPlace& place, const Vec3d& offset) {
        Vec3d at = Apply(place.parentTurn, offset);
        for (int c = 0; c < 3; ++c)
            at[c] += place.jointAt[c];
        return at;
    };
    auto clearOf = [](const Vec3d& at, const Vec3d& joint, const PointGrid& others) {
        bool clear = Distance(at, joint) >= 2 * kMergeDistance;
        others.ForEachNear(
            at, [&](std::size_t other) { clear = clear && Distance(at, others[other]) >= 2 * kMergeDistance; });
        return clear;
    };
    for (double length = offsetLength; length < 1e6 * offsetLength; length *= 2) {
        for (int axis = 0; axis < 6; ++axis) {
            Vec3d candidate{0, 0, 0};
            candidate[axis / 2] = axis % 2 ? -length : length;
            const Vec3d rest = landing(atRest, candidate), zero = landing(atZero, candidate);
            if (clearOf(rest, atRest.jointAt, taken.atRest) && clearOf(zero, atZero.jointAt, taken.atZero)) {
                taken.atRest.Add(rest);
                taken.atZero.Add(zero);
                return candidate;
            }
        }
    }
    return Vec3d{0, 0, 0};
}

// The carrier of bone, offset away from it: no rotation against the
// parent joint (turn: that joint's frame in the parent bone's), the moves
// as its position keys.
PlannedBone Carrier(const PlannedBone& bone, const BoneMotion& motion, const Vec3d& offset, const Affine* turn) {
    PlannedBone carrier;
    carrier.name = bone.name + "_move";
    carrier.node = bone.node;
    carrier.carrier = true;
    carrier.parent = bone.parent;
    Vec3d restAt = motion.restLocal.Translation();
    for (int c = 0; c < 3; ++c)
        restAt[c] += offset[c];
    carrier.restLocal = turn ? Translation(restAt) * *turn : Translation(restAt);
    for (PlannedPositionKey key : motion.moves) {
        for (int c = 0; c < 3; ++c)
            key.position[c] += offset[c];
        carrier.positions.push_back(key);
    }
    carrier.positionKeyTimes = motion.moveTimes;
    return carrier;
}

// The node's rest transform relative to its parent bone (parentBone, -1 for
// none) and its keys' times; position keys dropped, and counted into
// *dropped, when they never move the joint farther than still.
BoneMotion MotionOf(const ImportedScene& scene, std::size_t node, std::int32_t parentBone,
                    const std::vector<Affine>& worldAtRest, const SampledNode& sampled, double still,
                    std::size_t* dropped) {
    BoneMotion motion;
    const NodeIndex sourceParent = scene.nodes[node].parent;
    if (parentBone >= 0 && sourceParent >= 0)
        motion.parentAtRest = WithoutScale(worldAtRest[static_cast<std::size_t>(sourceParent)]);
    motion.restLocal = Inverse(motion.parentAtRest) * WithoutScale(worldAtRest[node]);
    motion.moves = sampled.positions;
    for (const PlannedPositionKey& key : motion.moves)
        motion.moveTimes.push_back(key.seconds);
    if (sampled.largestMove <= still) {
        if (!motion.moves.empty())
            ++*dropped;
        motion.moves.clear();
        motion.moveTimes.clear();
    }
    for (const PlannedRotationKey& key : sampled.rotations)
        motion.turnTimes.push_back(key.seconds);
    return motion;
}

// Where a merge hangs a joint under a bone other than its source parent
// (parentNode), the turn at rest from the parent's frame to that bone's;
// false when the two are one. The exporter merges only bones that stay put
// against each other, so the turn holds at every time.
bool TurnToJointParent(const ChosenNode& chosen, std::int32_t parentNode, const std::vector<Affine>& worldAtRest,
                       Affine* turn) {
    if (chosen.jointParent < 0 || parentNode < 0 || chosen.jointParent == parentNode)
        return false;
    *turn = RotationPart(Inverse(WithoutScale(worldAtRest[static_cast<std::size_t>(parentNode)])) *
                         WithoutScale(worldAtRest[static_cast<std::size_t>(chosen.jointParent)]));
    return true;
}

// A joint of its own that moves and turns against its joint's parent at
// rest.
bool NeedsCarrier(const ChosenNode& chosen, const BoneMotion& motion, const std::vector<Affine>& worldAtRest,
                  std::size_t node) {
    const Affine jointParentAtRest =
        chosen.jointParent >= 0 ? WithoutScale(worldAtRest[static_cast<std::size_t>(chosen.jointParent)]) : Affine{};
    const Affine jointAtRest = Inverse(jointParentAtRest) * WithoutScale(worldAtRest[node]);
    return chosen.ownJoint && !motion.moves.empty() && TurnOf(jointAtRest) > 1e-6;
}

} // namespace

PlacedBones AddTranslationCarriers(const ImportedScene& scene, const BoneChoice& bones, const KeySampling& keys,
                                   const std::vector<Affine>& worldAtRest, const std::vector<Affine>& worldAtZero,
                                   double modelSize) {
    const std::size_t n = scene.nodes.size();
    PlacedBones placed;
    placed.boneOfNode.assign(n, -1);
    std::vector<std::int32_t> lastBoneOf(n, -1); // the bone a node's children hang under
    const double still = 1e-6 * std::max(modelSize, 1e-12);
    const double offsetLength = std::max(0.01 * modelSize, kShortestCarrierOffset);
    // Where bones stand, to keep carriers off them.
    TakenPlaces taken;
    for (std::size_t node = 0; node < n; ++node) {
        if (bones.nodes[node].bone) {
            taken.atRest.Add(worldAtRest[node].Translation());
            taken.atZero.Add(worldAtZero[node].Translation());
        }
    }

    for (std::size_t node = 0; node < n; ++node) {
        if (!bones.nodes[node].bone)
            continue;
        const NodeIndex sourceParent = scene.nodes[node].parent;
        const std::int32_t parentBone = sourceParent >= 0 ? lastBoneOf[static_cast<std::size_t>(sourceParent)] : -1;
        BoneMotion motion =
            MotionOf(scene, node, parentBone, worldAtRest, keys.nodes[node], still, &placed.droppedPositionChannels);
        PlannedBone bone;
        bone.name = scene.nodes[node].name;
        bone.node = static_cast<NodeIndex>(node);
        bone.parent = parentBone;
        bone.rotations = keys.nodes[node].rotations;
        bone.rotationKeyTimes = std::move(motion.turnTimes);
        if (!NeedsCarrier(bones.nodes[node], motion, worldAtRest, node)) {
            bone.restLocal = motion.restLocal;
            bone.positions = std::move(motion.moves);
            bone.positionKeyTimes = std::move(motion.moveTimes);
        } else {
            const Vec3d offset = CarrierOffset(PlaceOf(scene, parentBone, worldAtRest, node),
                                               PlaceOf(scene, parentBone, worldAtZero, node), offsetLength, taken);
            // Under a merged parent the carrier turns as the joint it hangs
            // from, and the joint turns back against it.
            Affine turn;
            const bool turned =
                parentBone >= 0 && TurnToJointParent(bones.nodes[node], sourceParent, worldAtRest, &turn);
            placed.bones.push_back(Carrier(bone, motion, offset, turned ? &turn : nullptr));
            ++placed.carriers;
            const Vec3d back{-offset[0], -offset[1], -offset[2]};
            bone.parent = static_cast<std::int32_t>(placed.bones.size()) - 1;
            bone.restLocal = Translation(back) * RotationPart(motion.restLocal);
            if (turned) {
                const Affine unturn = Inverse(turn);
                bone.restLocal = unturn * bone.restLocal;
                for (PlannedRotationKey& key : bone.rotations)
                    key.rotation = RotationOf(unturn * RotationMatrix(key.rotation));
            }
        }
        placed.bones.push_back(std::move(bone));
        placed.boneOfNode[node] = static_cast<std::int32_t>(placed.bones.size()) - 1;
        lastBoneOf[node] = placed.boneOfNode[node];
    }
    return placed;
}
