#include "import/skeleton/bone_choice.h"

#include <cstddef>

#include "import/skeleton/point_grid.h"

namespace {

using NodeIndex = std::int32_t;

// A node a skin or a channel names is a bone, the scene's root included
// (a BVH file's first joint is assimp's root node, and so are some glTF,
// FBX and Collada roots); of its ancestors, those below the root.
void MarkBones(const ImportedScene& scene, std::vector<ChosenNode>& nodes) {
    auto mark = [&](NodeIndex node) {
        if (node < 0 || static_cast<std::size_t>(node) >= nodes.size())
            return;
        nodes[static_cast<std::size_t>(node)].bone = true;
        node = scene.nodes[static_cast<std::size_t>(node)].parent;
        while (node > 0 && !nodes[static_cast<std::size_t>(node)].bone) {
            nodes[static_cast<std::size_t>(node)].bone = true;
            node = scene.nodes[static_cast<std::size_t>(node)].parent;
        }
    };
    for (const ImportedMesh& mesh : scene.meshes)
        for (const ImportedSkinBone& bone : mesh.skin)
            mark(bone.node);
    for (const ImportedClip& clip : scene.clips) {
        for (const ImportedChannel& channel : clip.channels) {
            if (channel.node >= 0 && static_cast<std::size_t>(channel.node) < nodes.size()) {
                nodes[static_cast<std::size_t>(channel.node)].animated = true;
                mark(channel.node);
            }
        }
    }
}

// The exporter's merge rule, in the order its scene walk meets the bones
// (the source's order, parents first): a bone within the merge distance of
// a joint already made at time 0 becomes that joint, and a bone whose
// parent went so takes the parent's stand-in as its joint's parent.
void MergeJoints(const ImportedScene& scene, const std::vector<Affine>& worldAtZero, std::vector<ChosenNode>& nodes) {
    const std::size_t n = scene.nodes.size();
    std::vector<NodeIndex> joints; // in the order made
    PointGrid jointPlaces(kMergeDistance);
    for (std::size_t node = 0; node < n; ++node) {
        if (!nodes[node].bone)
            continue;
        const Vec3d at = worldAtZero[node].Translation();
        std::size_t first = joints.size();
        jointPlaces.ForEachNear(at, [&](std::size_t j) {
            if (j < first && Distance(at, jointPlaces[j]) < kMergeDistance)
                first = j;
        });
        if (first < joints.size())
            nodes[node].standIn = joints[first];
        NodeIndex parent = scene.nodes[node].parent;
        if (parent >= 0 && !nodes[static_cast<std::size_t>(parent)].bone)
            parent = -1;
        if (parent >= 0 && nodes[static_cast<std::size_t>(parent)].standIn >= 0)
            parent = nodes[static_cast<std::size_t>(parent)].standIn;
        nodes[node].jointParent = parent;
        if (nodes[node].standIn < 0) {
            nodes[node].ownJoint = true;
            joints.push_back(static_cast<NodeIndex>(node));
            jointPlaces.Add(at);
        }
    }
}

} // namespace

BoneChoice ChooseBones(const ImportedScene& scene, const std::vector<Affine>& worldAtZero) {
    BoneChoice choice;
    choice.nodes.assign(scene.nodes.size(), ChosenNode{});
    MarkBones(scene, choice.nodes);
    MergeJoints(scene, worldAtZero, choice.nodes);
    return choice;
}
