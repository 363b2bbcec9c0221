#include "import/skeleton/mesh_posing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

using NodeIndex = std::int32_t;

// A vertex's skin at rest: the sum of the places its bones give it, each
// times its weight, the sum of those weights, and the (node, weight) pairs.
struct BlendedVertex {
    Vec3d sum{0, 0, 0};
    double total = 0;
    std::vector<std::pair<NodeIndex, float>> weights;
};

// Weights that are not numbers, negative, past the mesh's vertices or on a
// bone naming no bone node are left out and counted into *dropped, and by
// why into *why.
std::vector<BlendedVertex> BlendSkin(const ImportedMesh& mesh, const std::vector<ChosenNode>& nodes,
                                     const std::vector<Affine>& worldAtRest, std::size_t* dropped,
                                     DroppedWeights* why) {
    const std::size_t count = mesh.positions.size();
    std::vector<BlendedVertex> blended(count);
    for (const ImportedSkinBone& bone : mesh.skin) {
        const bool named = bone.node >= 0 && static_cast<std::size_t>(bone.node) < nodes.size() &&
                           nodes[static_cast<std::size_t>(bone.node)].bone;
        const Affine meshToWorld =
            named ? worldAtRest[static_cast<std::size_t>(bone.node)] * AffineFromRows(bone.meshToBone.data())
                  : Affine{};
        for (const ImportedVertexWeight& w : bone.weights) {
            if (!named || !(w.weight >= 0) || !std::isfinite(w.weight) || w.vertex >= count) {
                ++*dropped;
                if (!named) {
                    ++why->unnamed;
                    // A few names say enough.
                    if (why->unnamedBones.size() < 4 && std::find(why->unnamedBones.begin(), why->unnamedBones.end(),
                                                                  bone.name) == why->unnamedBones.end())
                        why->unnamedBones.push_back(bone.name);
                } else if (!std::isfinite(w.weight)) {
                    ++why->notNumbers;
                } else if (!(w.weight >= 0)) {
                    ++why->negative;
                } else {
                    ++why->pastVertices;
                }
                continue;
            }
            const auto& v = mesh.positions[w.vertex];
            const Vec3d p = Apply(meshToWorld, Vec3d{v[0], v[1], v[2]});
            BlendedVertex& to = blended[w.vertex];
            for (int c = 0; c < 3; ++c)
                to.sum[c] += w.weight * p[c];
            to.total += w.weight;
            to.weights.push_back({bone.node, w.weight});
        }
    }
    return blended;
}

// The node itself or its nearest ancestor that is an animated bone (the
// scene's root too); -1 for none.
NodeIndex NearestAnimatedBone(const ImportedScene& scene, const std::vector<ChosenNode>& nodes, NodeIndex node) {
    while (node >= 0 && !(nodes[static_cast<std::size_t>(node)].bone && nodes[static_cast<std::size_t>(node)].animated))
        node = scene.nodes[static_cast<std::size_t>(node)].parent;
    return node;
}

// A vertex left without weights stays where its node puts it, and moves
// with the node's nearest animated ancestor (mover, when there is one), as an
// unskinned mesh would.
std::vector<std::vector<PlannedWeight>> NormalisedWeights(std::vector<BlendedVertex>& blended, NodeIndex mover) {
    std::vector<std::vector<PlannedWeight>> weights(blended.size());
    for (std::size_t v = 0; v < blended.size(); ++v) {
        if (blended[v].weights.empty() && mover >= 0)
            blended[v].weights.push_back({mover, 1.0f});
        const double total = blended[v].total;
        for (const auto& w : blended[v].weights) {
            const float normalised = total > 0 ? static_cast<float>(w.second / total) : w.second;
            weights[v].push_back({w.first, normalised}); // a node for now, a bone later
        }
    }
    return weights;
}

PlannedMesh PoseMesh(const ImportedScene& scene, std::size_t node, std::uint32_t meshIndex,
                     const std::vector<ChosenNode>& nodes, const std::vector<Affine>& worldAtRest) {
    const ImportedMesh& mesh = scene.meshes[meshIndex];
    PlannedMesh planned;
    planned.node = static_cast<NodeIndex>(node);
    planned.mesh = meshIndex;
    std::vector<BlendedVertex> blended = BlendSkin(mesh, nodes, worldAtRest, &planned.droppedWeights, &planned.dropped);
    const bool skinned =
        std::any_of(blended.begin(), blended.end(), [](const BlendedVertex& v) { return !v.weights.empty(); });
    const NodeIndex mover = NearestAnimatedBone(scene, nodes, static_cast<NodeIndex>(node));

    const Affine& placement = worldAtRest[node];
    planned.nodeToWorld = placement;
    planned.worldPositions.resize(blended.size());
    for (std::size_t v = 0; v < blended.size(); ++v) {
        const auto& p = mesh.positions[v];
        if (blended[v].total > 0) {
            for (int c = 0; c < 3; ++c)
                planned.worldPositions[v][c] = blended[v].sum[c] / blended[v].total;
        } else {
            planned.worldPositions[v] = Apply(placement, Vec3d{p[0], p[1], p[2]});
        }
    }
    if (skinned)
        planned.weights = NormalisedWeights(blended, mover);
    else if (mover >= 0)
        planned.rigidBone = mover; // a node for now, a bone later
    return planned;
}

// The smallest box around every point grown into it.
struct Bounds {
    Vec3d low{1e300, 1e300, 1e300};
    Vec3d high{-1e300, -1e300, -1e300};

    void Grow(const Vec3d& p) {
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], p[c]);
            high[c] = std::max(high[c], p[c]);
        }
    }
    double Diagonal() const { return low[0] <= high[0] ? Distance(low, high) : 0; }
};

} // namespace

MeshPosing PoseMeshes(const ImportedScene& scene, const BoneChoice& bones, const std::vector<Affine>& worldAtRest) {
    MeshPosing posing;
    Bounds bounds;
    for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
        for (std::uint32_t meshIndex : scene.nodes[node].meshes) {
            PlannedMesh planned = PoseMesh(scene, node, meshIndex, bones.nodes, worldAtRest);
            // A mesh whose places are not all usable numbers is left out of
            // the host scene (import/hosting/host_scene.h), and of the model's size.
            const bool fits = std::all_of(planned.worldPositions.begin(), planned.worldPositions.end(),
                                          [](const Vec3d& p) { return Usable(p); });
            if (fits) {
                for (const Vec3d& p : planned.worldPositions)
                    bounds.Grow(p);
            }
            const bool moved = !planned.weights.empty() || planned.rigidBone >= 0;
            if (moved || planned.droppedWeights > 0)
                posing.meshes.push_back(std::move(planned));
        }
    }
    for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
        if (bones.nodes[node].bone)
            bounds.Grow(worldAtRest[node].Translation());
    }
    posing.modelSize = bounds.Diagonal();
    return posing;
}
