// The skeleton plan's last stage: the planned bones in the scene's order,
// with a translation carrier before each joint that needs one.
//
// The exporter writes a joint's rest pose as its transform at the start of
// the host's range (the source's bind pose: import/skeleton/bind_pose.h) and a
// key as the local transform at the key's time relative to that rest
// (MilkShape 3D's convention: rest, then key). Readers such as assimp and
// Irrlicht add a position key to the rest translation unturned, so the two
// readings differ for a joint that both turns at rest and moves. Such a
// joint gets a translation carrier: a parent bone that does not turn
// against its own parent and carries the moves; the joint under it keeps
// the name, the rotation keys and the vertices. The exporter also merges
// bones closer than its merge distance at time 0 into one joint, so the
// carrier sits a constant offset away from the joint, on no other bone at
// rest or at time 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/skeleton/bone_choice.h"
#include "import/skeleton/key_sampling.h"
#include "import/skeleton/planned_skeleton.h"

struct PlacedBones {
    std::vector<PlannedBone> bones;       // parents before children, each carrier right before its joint
    std::vector<std::int32_t> boneOfNode; // per source node: the bone keeping its name, or -1
    std::size_t carriers = 0;
    std::size_t droppedPositionChannels = 0; // position keys that never move a bone
};

// Every bone of the choice, in the scene's order, with the keys sampled for
// it, its rest transform relative to its parent bone (worldAtRest, per
// node) and its key times, after the carrier it needs, if any; worldAtZero,
// per node, is where the exporter merges bones. Position keys that never
// move a joint farther than a millionth of modelSize are dropped.
PlacedBones AddTranslationCarriers(const ImportedScene& scene, const BoneChoice& bones, const KeySampling& keys,
                                   const std::vector<Affine>& worldAtRest, const std::vector<Affine>& worldAtZero,
                                   double modelSize);
