// Bone choice, the skeleton plan's first stage: which source nodes become
// bones, and which of them the exporter will keep as joints of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "import/imported_scene.h"
#include "import/posing/source_transform.h"
#include "model/file_rules.h"

// The exporter's joint-merge distance as planning compares it, in double
// precision: the float's own value.
const double kMergeDistance = kJointMergeDistance;

// One source node as the skeleton sees it.
struct ChosenNode {
    bool bone = false;     // a skin's bone names it, a clip animates it, or it is an ancestor of such a node
    bool animated = false; // a channel in some clip of the file names it
    // For a bone: a joint of its own, not merged into an earlier one.
    bool ownJoint = false;
    // For a bone merged away: the node whose joint it becomes; -1 otherwise.
    std::int32_t standIn = -1;
    // For a bone: the node of its joint's parent joint; -1 for a root joint.
    std::int32_t jointParent = -1;
};

struct BoneChoice {
    std::vector<ChosenNode> nodes; // indexed like ImportedScene::nodes
};

// Bones: every node a mesh's skin names and every node with a channel in any
// clip of the file, with their ancestors below the root, so that no chain is
// broken. Joints: the exporter's merge rule applied to the bones' places at
// time 0 (worldAtZero, per node).
BoneChoice ChooseBones(const ImportedScene& scene, const std::vector<Affine>& worldAtZero);
