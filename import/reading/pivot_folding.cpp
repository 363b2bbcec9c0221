/*
 * Removes assimp's helper nodes from a scene while working their transforms into the nodes below
 * them. FoldPivotHelpers marks the helpers, lists for each node the chain above it, and samples
 * the chains through one SourcePose, at rest for node transforms and at the chain's key times for
 * clips. New nodes and clips are built aside under new indices, and scene's own are replaced only
 * after the last sampling, because the chains and the pose work in the old indices. Parents must
 * come before their children in scene.nodes.
 */
#include "import/reading/pivot_folding.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "import/posing/source_pose.h"
#include "import/posing/source_transform.h"

namespace {

using NodeIndex = std::int32_t;

const char kHelperMark[] = "_$AssimpFbx$_";

// A node and the helpers between it and its nearest kept ancestor.
struct Chain {
    NodeIndex keptParent = -1;        // the nearest ancestor that is no helper; -1 for none
    std::vector<NodeIndex> helpers;   // top down
    std::vector<NodeIndex> geometric; // those of the node's own geometric transforms, top down
};

bool IsGeometricHelper(const std::string& name) {
    const std::size_t at = name.find(kHelperMark);
    // sizeof counts the terminating zero, hence the minus one. Nine characters are compared, so a
    // name going on after "Geometric" matches too, and a shorter rest does not.
    return at != std::string::npos && name.compare(at + sizeof kHelperMark - 1, 9, "Geometric") == 0;
}

std::vector<bool> FindHelpers(const ImportedScene& scene) {
    std::vector<bool> helper(scene.nodes.size(), false);
    // The scan starts at 1, so the root is kept whatever its name, and a node with meshes is kept
    // too, since dropping it would lose them.
    for (std::size_t n = 1; n < scene.nodes.size(); ++n)
        helper[n] = IsPivotHelper(scene.nodes[n].name) && scene.nodes[n].meshes.empty();
    return helper;
}

std::vector<Chain> Chains(const ImportedScene& scene, const std::vector<bool>& helper) {
    std::vector<Chain> chains(scene.nodes.size());
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        NodeIndex up = scene.nodes[n].parent;
        while (up >= 0 && helper[static_cast<std::size_t>(up)]) {
            // The walk goes upwards, so each helper is put in front: with A above h1 above h2
            // above B, B gets h1, h2 and the kept parent A.
            chains[n].helpers.insert(chains[n].helpers.begin(), up);
            up = scene.nodes[static_cast<std::size_t>(up)].parent;
        }
        chains[n].keptParent = up;
        for (NodeIndex h : chains[n].helpers) {
            if (IsGeometricHelper(scene.nodes[static_cast<std::size_t>(h)].name))
                chains[n].geometric.push_back(h);
        }
    }
    return chains;
}

template <class Key>
void AddTimes(const std::vector<Key>& keys, std::vector<double>& times) {
    for (const Key& key : keys)
        times.push_back(key.seconds);
}

// The node's folded transform at seconds into clip (-1: at rest).
Affine Folded(const SourcePose& pose, int clip, NodeIndex node, const Chain& chain, double seconds) {
    Affine folded;
    if (pose.Channel(clip, node) != nullptr) {
        // assimp's own channel of the whole local transform: the helpers'
        // parts are in it already, but for the geometric ones.
        folded = pose.Local(clip, node, seconds);
        for (NodeIndex h : chain.geometric)
            folded = folded * pose.Local(clip, h, seconds);
        return folded;
    }
    // Parents multiply from the left, so the product runs from the topmost helper down to the
    // node; another order would give another pose.
    for (NodeIndex h : chain.helpers)
        folded = folded * pose.Local(clip, h, seconds);
    return folded * pose.Local(clip, node, seconds);
}

// The node's one channel in clip, or one without keys when neither it nor
// a helper of its chain is animated there.
ImportedChannel FoldedChannel(const SourcePose& pose, int clip, NodeIndex node, const Chain& chain) {
    ImportedChannel folded;
    std::vector<double> times;
    std::vector<NodeIndex> members = chain.helpers;
    members.push_back(node);
    for (NodeIndex member : members) {
        if (const ImportedChannel* channel = pose.Channel(clip, member)) {
            AddTimes(channel->positions, times);
            AddTimes(channel->rotations, times);
            AddTimes(channel->scales, times);
        }
    }
    // Sorting comes first because unique drops only neighbouring equals. Keys at 0 and 1 on one
    // member and at 0 and 0.5 on another give 0, 0.5 and 1.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    for (double t : times) {
        Vec3d translation, scale;
        Quatd rotation;
        DecomposeTRS(Folded(pose, clip, node, chain, t), &translation, &rotation, &scale);
        auto single = [](const Vec3d& v) {
            return std::array<float, 3>{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
        };
        // Every time gets a key in all three lists, so one empty list means no keys at all, which
        // FoldPivotHelpers relies on.
        folded.positions.push_back({t, single(translation)});
        folded.scales.push_back({t, single(scale)});
        folded.rotations.push_back({t,
                                    {static_cast<float>(rotation.w), static_cast<float>(rotation.x),
                                     static_cast<float>(rotation.y), static_cast<float>(rotation.z)}});
    }
    return folded;
}

} // namespace

bool IsPivotHelper(const std::string& name) { return name.find(kHelperMark) != std::string::npos; }

void FoldPivotHelpers(ImportedScene& scene) {
    const std::vector<bool> helper = FindHelpers(scene);
    if (std::find(helper.begin(), helper.end(), true) == helper.end())
        return;
    const std::vector<Chain> chains = Chains(scene, helper);
    const SourcePose pose(scene);

    std::vector<NodeIndex> newIndex(scene.nodes.size(), -1);
    std::vector<ImportedNode> nodes;
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        if (helper[n])
            continue;
        newIndex[n] = static_cast<NodeIndex>(nodes.size());
        ImportedNode node = scene.nodes[n];
        const Chain& chain = chains[n];
        // newIndex already holds the kept parent only because that parent came earlier in the
        // loop; a later one would still read -1 and make this node a root.
        node.parent = chain.keptParent >= 0 ? newIndex[static_cast<std::size_t>(chain.keptParent)] : -1;
        if (!chain.helpers.empty())
            AffineToRows(Folded(pose, -1, static_cast<NodeIndex>(n), chain, 0), &node.nodeToParent.m[0][0]);
        nodes.push_back(std::move(node));
    }

    std::vector<ImportedClip> clips = scene.clips;
    for (std::size_t c = 0; c < clips.size(); ++c) {
        std::vector<ImportedChannel> channels;
        for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
            if (helper[n])
                continue;
            const int clip = static_cast<int>(c);
            const auto node = static_cast<NodeIndex>(n);
            ImportedChannel channel;
            // Without helpers there is nothing to combine, so the keys are copied as they are
            // rather than resampled.
            if (chains[n].helpers.empty()) {
                const ImportedChannel* own = pose.Channel(clip, node);
                if (!own)
                    continue;
                channel = *own;
            } else {
                channel = FoldedChannel(pose, clip, node, chains[n]);
                if (channel.rotations.empty())
                    continue;
            }
            channel.node = newIndex[n];
            channels.push_back(std::move(channel));
        }
        clips[c].channels = std::move(channels);
    }
    for (ImportedMesh& mesh : scene.meshes) {
        for (ImportedSkinBone& bone : mesh.skin) {
            // A bone on a helper gets -1, newIndex's value for removed nodes. An index outside the
            // old nodes is left alone.
            if (bone.node >= 0 && static_cast<std::size_t>(bone.node) < newIndex.size())
                bone.node = newIndex[static_cast<std::size_t>(bone.node)];
        }
    }
    scene.nodes = std::move(nodes);
    scene.clips = std::move(clips);
}
