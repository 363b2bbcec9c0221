// Skeleton assembly: the collected joints are put into file order, every
// vertex's bone name becomes a joint index, and every joint gets its rest
// pose and, with animation, its keys.
#include "skeleton/skeleton_assembly.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "host/win32.h"
#include "model/file_rules.h"
#include "model/name_field.h"
#include "skeleton/joint_lookup.h"
#include "skeleton/joint_pose.h"
#include "skeleton/vertex_weights.h"

namespace {

const std::uint8_t kNoJoint = 255;

// The order existing files were written in, and the readers made with them,
// comes from a neighbour-swapping pass that is not a topological sort: for
// each position i from 1 it swaps joints i-1 and i, n times in all, whenever
// joint i's parent name differs from joint i-1's name, and it stops at the
// first i where no swap happened. Running the n swaps one by one costs
// O(n^2); their outcome is known after one look at the pair:
// - i names i-1 as its parent: no swap, and the pass ends;
// - i-1 names i as its parent: one swap, after which the test holds;
// - otherwise every test fails: n swaps, which leave the pair swapped when n
//   is odd and as it was when n is even (the pass goes on either way).
void OrderJoints(std::vector<ExportJoint>& joints) {
    const std::size_t n = joints.size();
    if (n <= 1)
        return;
    for (std::size_t i = 1; i < n; ++i) {
        if (NamesEqual(joints[i].parentName, joints[i - 1].name))
            return;
        if (NamesEqual(joints[i - 1].parentName, joints[i].name) || n % 2 == 1)
            std::swap(joints[i - 1], joints[i]);
    }
}

bool EarlierKey(const JointKey& a, const JointKey& b) { return a.time < b.time; }

// Keys of equal times keep their order. Lists are often in order already.
void SortByTime(std::vector<JointKey>& keys) {
    if (!std::is_sorted(keys.begin(), keys.end(), EarlierKey))
        std::stable_sort(keys.begin(), keys.end(), EarlierKey);
}

// A key count in the file is 16 bits wide. Cutting a longer list to what the
// count holds keeps its first keys in time order (the list is sorted by
// now); true when keys were left out.
bool KeepKeysTheFileHolds(std::vector<JointKey>& keys) {
    if (keys.size() <= kMaxJointKeys)
        return false;
    keys.resize(kMaxJointKeys);
    return true;
}

// Sets every vertex's boneId from its bone name; the number of vertices left
// unbound because their joint is past the ones a vertex can name.
std::size_t BindVertices(ExportModel& model, JointLookup& lookup) {
    std::vector<ExportVertex>& vertices = model.vertices;
    if (model.joints.empty() || model.vertexBoneNames.empty()) {
        for (ExportVertex& vertex : vertices)
            vertex.boneId = kNoJoint;
        return 0;
    }
    assert(model.vertexBoneNames.size() == vertices.size());
    std::size_t unbindable = 0;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        ExportVertex& vertex = vertices[v];
        vertex.boneId = kNoJoint;
        if (v >= model.vertexBoneNames.size())
            continue;
        const std::size_t joint = lookup.JointOf(model.vertexBoneNames[v].name);
        if (joint == kNoJointIndex)
            continue;
        if (joint >= kBindableJoints) {
            ++unbindable;
            continue;
        }
        vertex.boneId = static_cast<std::uint8_t>(joint);
    }
    return unbindable;
}

// Every joint's rest pose, the pose at the start of the animation range, and
// with animation its keys in time order; true when a key list was cut to
// what the file holds.
bool PoseJoints(ExportModel& model, bool withKeys, const Matrix3& axisConversion, KeyWalkState& walk) {
    const KeyTiming timing{model.animStart, model.ticksPerFrame, model.frameRate};
    bool keysCut = false;
    for (ExportJoint& joint : model.joints) {
        Point3 rotation(0, 0, 0), position(0, 0, 0);
        LocalPose(joint, model.animStart, axisConversion, &rotation, &position);
        for (int k = 0; k < 3; ++k) {
            joint.rotation[k] = rotation[k];
            joint.position[k] = position[k];
        }
        if (!withKeys)
            continue;
        EvaluateKeys(joint, CollectKeyTimes(joint.node, model.animStart, walk), timing, axisConversion);
        // Collection lists keys in the order it found them (wrapped-around
        // searches, float tracks one axis after the other), but readers play
        // keys in file order.
        SortByTime(joint.rotationKeys);
        SortByTime(joint.positionKeys);
        keysCut |= KeepKeysTheFileHolds(joint.rotationKeys);
        keysCut |= KeepKeysTheFileHolds(joint.positionKeys);
        joint.numKeyFramesRot = static_cast<std::uint16_t>(joint.rotationKeys.size());
        joint.numKeyFramesTrans = static_cast<std::uint16_t>(joint.positionKeys.size());
    }
    return keysCut;
}

} // namespace

void AssembleSkeleton(ExportModel& model, const ExportOptions& options, const Matrix3& axisConversion,
                      KeyWalkState& walk) {
    OrderJoints(model.joints);
    // The file's joint count is 16 bits wide: the joints past it, in file
    // order, cannot be written.
    if (model.joints.size() > kMaxFileCount) {
        model.joints.erase(model.joints.begin() + static_cast<std::ptrdiff_t>(kMaxFileCount), model.joints.end());
        MessageBoxA(nullptr, "Too many joints: joints past the 65535th are left out.", "Warning", MB_ICONWARNING);
    }
    JointLookup lookup(model);
    // One box for the whole export, and only when a vertex lost its bone:
    // joints past the 128th that no vertex follows are harmless.
    if (BindVertices(model, lookup) > 0)
        MessageBoxA(nullptr, "More than 128 joints: vertices bound to joints past the 128th are left unbound.",
                    "Warning", MB_ICONWARNING);
    if (options.exportVertexWeights)
        model.vertexWeights = WeighVertices(model, lookup);
    if (PoseJoints(model, options.exportAnimation, axisConversion, walk))
        MessageBoxA(nullptr, "Animation too long: keys past the 65535th of a joint are left out.", "Warning",
                    MB_ICONWARNING);
}
