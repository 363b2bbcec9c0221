// Skeleton assembly: the collected joints are put into file order, every
// vertex's bone name becomes a joint index, and every joint gets its rest
// pose and, with animation, its keys.
#include "skeleton/skeleton_assembly.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/win32.h"
#include "model/file_rules.h"
#include "model/name_field.h"
#include "skeleton/joint_pose.h"

namespace {

const std::uint8_t kNoJoint = 255;

const std::size_t kNoJointIndex = static_cast<std::size_t>(-1);

// A 32-byte name field as the string it compares as: up to the first zero
// byte, at most 32 bytes. Views the field itself.
std::string_view FieldView(const char* field) {
    const void* end = std::memchr(field, 0, kNameFieldSize);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : kNameFieldSize;
    return std::string_view(field, length);
}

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
//
// Both indices keep the first match of a linear search: the first joint of a
// name, the first joint of a node, the first redirect of a node. A name's
// joint depends on the name alone, so it is worked out (and the host asked)
// once per distinct name, not per vertex.
std::size_t BindVertices(ExportModel& model) {
    std::vector<ExportVertex>& vertices = model.vertices;
    const std::vector<ExportJoint>& joints = model.joints;
    if (joints.empty() || model.vertexBoneNames.empty()) {
        for (ExportVertex& vertex : vertices)
            vertex.boneId = kNoJoint;
        return 0;
    }
    assert(model.vertexBoneNames.size() == vertices.size());
    std::unordered_map<std::string_view, std::size_t> jointByName;
    std::unordered_map<INode*, std::size_t> jointByNode;
    for (std::size_t j = 0; j < joints.size(); ++j) {
        jointByName.emplace(FieldView(joints[j].name), j);
        jointByNode.emplace(joints[j].node, j);
    }
    std::unordered_map<INode*, INode*> redirectTarget;
    for (const BoneRedirect& redirect : model.boneRedirects)
        redirectTarget.emplace(redirect.removedNode, redirect.targetNode);

    // The joint a bone name binds to, or kNoJointIndex.
    auto jointOfBone = [&](std::string_view boneName) {
        // A vertex bound to a dropped bone goes to the joint that stands for
        // it. A redirect to a bone that has no joint either (an unselected
        // bone below an unselected bone) leaves it unbound.
        if (!redirectTarget.empty()) {
            INode* boneNode = model.hostInterface->GetINodeByName(std::string(boneName).c_str());
            auto redirect = boneNode ? redirectTarget.find(boneNode) : redirectTarget.end();
            if (redirect != redirectTarget.end()) {
                auto target = jointByNode.find(redirect->second);
                if (target == jointByNode.end())
                    return kNoJointIndex;
                boneName = FieldView(joints[target->second].name);
            }
        }
        auto joint = jointByName.find(boneName);
        return joint == jointByName.end() ? kNoJointIndex : joint->second;
    };

    // Keys view the name fields of vertexBoneNames, which stay put here.
    std::unordered_map<std::string_view, std::size_t> jointOfName;
    std::size_t unbindable = 0;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        ExportVertex& vertex = vertices[v];
        vertex.boneId = kNoJoint;
        if (v >= model.vertexBoneNames.size())
            continue;
        const std::string_view boneName = FieldView(model.vertexBoneNames[v].name);
        auto known = jointOfName.find(boneName);
        if (known == jointOfName.end())
            known = jointOfName.emplace(boneName, jointOfBone(boneName)).first;
        const std::size_t joint = known->second;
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
    // One box for the whole export, and only when a vertex lost its bone:
    // joints past the 128th that no vertex follows are harmless.
    if (BindVertices(model) > 0)
        MessageBoxA(nullptr,
                    "More than 128 joints: vertices bound to joints past the 128th are left unbound.",
                    "Warning", MB_ICONWARNING);
    if (PoseJoints(model, options.exportAnimation, axisConversion, walk))
        MessageBoxA(nullptr, "Animation too long: keys past the 65535th of a joint are left out.", "Warning",
                    MB_ICONWARNING);
}
