/*
 * Settles which node a name stands for when several share it. The constructor goes through the
 * nodes once, filing their indices by name, noting where each mesh first appears and working out
 * the rest transforms; the two lookups only read these tables. A bone is matched by geometry, a
 * channel by its turn among the nodes of its name.
 */
#include "import/reading/nodes_by_name.h"

#include <cmath>

namespace {

double Difference(const Affine& a, const Affine& b) {
    double sum = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            sum += std::fabs(a.m[r][c] - b.m[r][c]);
    return sum;
}

} // namespace

NodesByName::NodesByName(const ImportedScene& s) : scene(s) {
    worldAtRest.resize(scene.nodes.size());
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        nodes[scene.nodes[n].name].push_back(static_cast<std::int32_t>(n));
        for (std::uint32_t mesh : scene.nodes[n].meshes)
            firstNodeOfMesh.emplace(mesh, static_cast<std::int32_t>(n));
        const Affine local = AffineFromRows(&scene.nodes[n].nodeToParent.m[0][0]);
        const std::int32_t parent = scene.nodes[n].parent;
        // A parent's transform is ready only when its index is lower; a node with no parent, or a
        // later one, keeps its local transform alone.
        worldAtRest[n] = parent >= 0 && static_cast<std::size_t>(parent) < n
                             ? worldAtRest[static_cast<std::size_t>(parent)] * local
                             : local;
    }
}

std::int32_t NodesByName::ForBone(const std::string& name, const std::array<float, 12>& meshToBone,
                                  std::uint32_t mesh) const {
    const auto found = nodes.find(name);
    if (found == nodes.end())
        return -1;
    const std::vector<std::int32_t>& candidates = found->second;
    if (candidates.size() == 1)
        return candidates.front();
    Affine meshAtRest;
    const auto meshNode = firstNodeOfMesh.find(mesh);
    if (meshNode != firstNodeOfMesh.end())
        meshAtRest = worldAtRest[static_cast<std::size_t>(meshNode->second)];
    const Affine offset = AffineFromRows(meshToBone.data());
    std::int32_t best = candidates.front();
    double bestDifference = INFINITY;
    for (std::int32_t node : candidates) {
        const double difference = Difference(worldAtRest[static_cast<std::size_t>(node)] * offset, meshAtRest);
        // Strictly smaller, so a tie keeps the earlier node, and a NaN difference leaves the first
        // candidate standing.
        if (difference < bestDifference) {
            best = node;
            bestDifference = difference;
        }
    }
    return best;
}

std::int32_t NodesByName::ForChannel(const std::string& name, std::size_t k) const {
    const auto found = nodes.find(name);
    if (found == nodes.end())
        return -1;
    // With nodes 4 and 9 under the name, k = 1 gives 9 and k = 2 falls back to 4.
    return k < found->second.size() ? found->second[k] : found->second.front();
}
