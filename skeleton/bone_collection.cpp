// Bone collection: every bone node the scene walk meets becomes a joint, or
// is dropped with a redirect naming the node whose joint stands for it.
// Bones are dropped when they are unselected under "selected bones only", or
// when they sit on a joint already collected (a bone chain's end and the next
// chain's start are often two bones at one place; the file wants one joint).
#include "skeleton/bone_collection.h"

#include <cmath>
#include <utility>

#include "model/file_rules.h"
#include "model/name_field.h"
#include "skeleton/bone_kinds.h"

namespace {

float Distance(const Point3& a, const Point3& b) {
    const Point3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The target of the first redirect recorded for node, or null.
INode* FirstRedirectTarget(const std::vector<BoneRedirect>& redirects, INode* node) {
    for (const BoneRedirect& redirect : redirects)
        if (redirect.removedNode == node)
            return redirect.targetNode;
    return nullptr;
}

} // namespace

void AddBone(ExportModel& model, INode* node, const ExportOptions& options) {
    ExportJoint joint;
    joint.node = node;
    // Time 0, like the mesh vertices; no scale removed, host frame.
    joint.worldPosition = node->GetNodeTM(0).GetTrans();
    CopyName(joint.name, node->GetName());
    joint.flags = 0;

    INode* parent = node->GetParentNode();
    joint.parentNode = IsBone(parent) ? parent : nullptr;

    // Selection first: an unselected bone is never merged and never becomes a
    // merge target. Its children attach to its own bone parent; an
    // unselected root bone leaves no redirect, so its children keep naming it.
    if (options.selectedBonesOnly && !node->Selected()) {
        if (joint.parentNode)
            model.boneRedirects.push_back(BoneRedirect{node, joint.parentNode});
        return;
    }

    // The first joint in collection order within reach wins, not the nearest.
    for (const ExportJoint& existing : model.joints) {
        if (Distance(joint.worldPosition, existing.worldPosition) < kJointMergeDistance) {
            model.boneRedirects.push_back(BoneRedirect{node, existing.node});
            return;
        }
    }

    // Followed once only: a redirect to a node that was itself dropped is
    // left as it is, and the parent name then names a bone with no joint.
    if (joint.parentNode) {
        if (INode* target = FirstRedirectTarget(model.boneRedirects, joint.parentNode))
            joint.parentNode = target;
    }
    CopyName(joint.parentName, joint.parentNode ? joint.parentNode->GetName() : nullptr);

    model.joints.push_back(std::move(joint));
}
