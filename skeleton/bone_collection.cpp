// Bone collection: every bone node the scene walk meets becomes a joint, or
// is dropped with a redirect naming the node whose joint stands for it.
// Bones are dropped when they are unselected under "selected bones only", or
// when they sit on a joint already collected (a bone chain's end and the next
// chain's start are often two bones at one place; the file wants one joint).
#include "skeleton/bone_collection.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "model/file_rules.h"
#include "model/name_field.h"
#include "skeleton/bone_kinds.h"

namespace {

float Distance(const Point3& a, const Point3& b) {
    const Point3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Cells twice the merge distance wide: two places within the distance lie
// in the same or neighbouring cells, whatever the rounding of the distance.
const double kCellSize = 2.0 * kJointMergeDistance;
// Cell numbers stay far inside 64 bits; farther places have no cell.
const double kMaxCell = 1e15;

bool CellOf(const Point3& p, std::int64_t (&cell)[3]) {
    const float coordinates[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; ++axis) {
        const double c = std::floor(double(coordinates[axis]) / kCellSize);
        if (!(std::fabs(c) < kMaxCell))
            return false;
        cell[axis] = static_cast<std::int64_t>(c);
    }
    return true;
}

std::uint64_t CellKey(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::uint64_t key = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    key ^= static_cast<std::uint64_t>(y) + 0x7F4A7C159E3779B9ull + (key << 6) + (key >> 2);
    key ^= static_cast<std::uint64_t>(z) + 0x94D049BB133111EBull + (key << 6) + (key >> 2);
    return key;
}

// Brings the index up to date with joints and redirects appended since it
// last looked, by this stage or anyone else.
void CatchUp(ExportModel& model) {
    BoneIndex& index = model.boneIndex;
    if (index.jointsIndexed > model.joints.size() || index.redirectsIndexed > model.boneRedirects.size())
        index = BoneIndex();
    for (; index.jointsIndexed < model.joints.size(); ++index.jointsIndexed) {
        std::int64_t cell[3];
        if (CellOf(model.joints[index.jointsIndexed].worldPosition, cell))
            index.jointsByCell.emplace(CellKey(cell[0], cell[1], cell[2]), index.jointsIndexed);
        else
            index.jointsWithoutCell.push_back(index.jointsIndexed);
    }
    for (; index.redirectsIndexed < model.boneRedirects.size(); ++index.redirectsIndexed) {
        const BoneRedirect& redirect = model.boneRedirects[index.redirectsIndexed];
        index.firstRedirect.emplace(redirect.removedNode, redirect.targetNode);
    }
}

// The first joint in collection order closer than the merge distance to
// place, or null. Only the joints of the neighbouring cells, and those
// without a cell, can be.
const ExportJoint* FirstJointWithinReach(const ExportModel& model, const Point3& place) {
    const BoneIndex& index = model.boneIndex;
    std::size_t first = model.joints.size();
    auto consider = [&](std::size_t j) {
        if (j < first && Distance(place, model.joints[j].worldPosition) < kJointMergeDistance)
            first = j;
    };
    std::int64_t cell[3];
    if (CellOf(place, cell)) {
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found =
                        index.jointsByCell.equal_range(CellKey(cell[0] + dx, cell[1] + dy, cell[2] + dz));
                    for (auto it = found.first; it != found.second; ++it)
                        consider(it->second);
                }
    } else {
        for (std::size_t j = 0; j < index.jointsIndexed; ++j)
            consider(j);
    }
    for (std::size_t j : index.jointsWithoutCell)
        consider(j);
    return first < model.joints.size() ? &model.joints[first] : nullptr;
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
    CatchUp(model);
    if (const ExportJoint* existing = FirstJointWithinReach(model, joint.worldPosition)) {
        model.boneRedirects.push_back(BoneRedirect{node, existing->node});
        return;
    }

    // Followed once only: a redirect to a node that was itself dropped is
    // left as it is, and the parent name then names a bone with no joint.
    if (joint.parentNode) {
        const auto redirect = model.boneIndex.firstRedirect.find(joint.parentNode);
        if (redirect != model.boneIndex.firstRedirect.end())
            joint.parentNode = redirect->second;
    }
    CopyName(joint.parentName, joint.parentNode ? joint.parentNode->GetName() : nullptr);

    model.joints.push_back(std::move(joint));
}
