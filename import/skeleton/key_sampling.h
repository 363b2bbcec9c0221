// Key sampling, the skeleton plan's third stage: every bone's transform at
// the times its joint needs keys, on the timeline of the placed clips.
#pragma once

#include <cstddef>
#include <vector>

#include "import/skeleton/bone_choice.h"
#include "import/skeleton/planned_skeleton.h"
#include "import/posing/source_pose.h"

// One source node's keys, all on the timeline (seconds), ascending.
struct SampledNode {
    // Its transform relative to its source parent bone (to the world when
    // the parent is no bone), unscaled.
    std::vector<PlannedRotationKey> rotations;
    std::vector<PlannedPositionKey> positions;
    // How far its joint moves from its rest translation (relative to the
    // joint's parent) at the position keys, at the most.
    double largestMove = 0;
};

struct KeySampling {
    std::vector<SampledNode> nodes; // indexed like ImportedScene::nodes; empty for a node that is no bone
    std::size_t scaledBones = 0;    // bones whose scale the clips change (the file cannot)
    // Per node: how far the clips change its scale from its own at the most,
    // as a share of it (0.5: half as large again); -1 for a node not counted above.
    std::vector<double> scaleChange;
};

// A bone that some placed clip turns (or moves) is sampled for rotation (or
// position) keys at its key times in every placed clip, each clip's start
// and end included. A joint of its own is also sampled, for both kinds, at
// the times of the nodes between it and its joint's parent when a merge
// put another bone there: its transform relative to that parent changes
// whenever they move. A bone whose rest is not its own transform (a skin
// joint's bind pose) is sampled as one the clips key. worldAtRest: every
// node at rest (import/skeleton/bind_pose.h).
KeySampling SampleKeys(const ImportedScene& scene, const SourcePose& pose, const std::vector<PlacedClip>& clips,
                       const BoneChoice& bones, const std::vector<Affine>& worldAtRest);
