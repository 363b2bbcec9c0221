#include "import/fitting/simplifier_input.h"

#include <cstdint>
#include <unordered_map>

#include "import/hosting/bit_key.h"
#include "import/hosting/frame_change.h"

namespace {

// Everything of a vertex that reaches the file, as bit patterns.
using VertexKey = BitKey<9>;

// Per vertex, the first vertex of the mesh equal to it in everything the
// file keeps.
std::vector<std::uint32_t> FirstEqualVertices(const ImportedMesh& mesh) {
    const std::size_t n = mesh.positions.size();
    const std::vector<std::uint32_t> weights = WeightSets(mesh);
    const bool normals = mesh.normals.size() == n, uvs = mesh.uvs.size() == n;
    std::vector<std::uint32_t> first(n);
    std::unordered_map<VertexKey, std::uint32_t, BitKeyHash> seen;
    seen.reserve(n);
    for (std::size_t v = 0; v < n; ++v) {
        VertexKey key;
        for (std::size_t i = 0; i < 3; ++i) {
            key.bits[i] = FloatBits(mesh.positions[v][i]);
            key.bits[3 + i] = normals ? FloatBits(mesh.normals[v][i]) : 0;
        }
        for (std::size_t i = 0; i < 2; ++i)
            key.bits[6 + i] = uvs ? FloatBits(mesh.uvs[v][i]) : 0;
        key.bits[8] = weights[v];
        first[v] = seen.emplace(key, static_cast<std::uint32_t>(v)).first->second;
    }
    return first;
}

// Per source node, its transform to the source's world; identity where that
// is not finite.
std::vector<SourceMatrix> NodesToWorld(const ImportedScene& scene) {
    std::vector<SourceMatrix> nodeToWorld(scene.nodes.size());
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        const ImportedNode& node = scene.nodes[i];
        const bool hasParent = node.parent >= 0 && static_cast<std::size_t>(node.parent) < i;
        nodeToWorld[i] = hasParent ? Compose(nodeToWorld[static_cast<std::size_t>(node.parent)], node.nodeToParent)
                                   : node.nodeToParent;
    }
    for (SourceMatrix& m : nodeToWorld) {
        if (!IsFinite(m))
            m = SourceMatrix{};
    }
    return nodeToWorld;
}

// Per mesh, the transform of the first node that names it.
std::vector<SourceMatrix> MeshesToWorld(const ImportedScene& scene) {
    const std::vector<SourceMatrix> nodeToWorld = NodesToWorld(scene);
    std::vector<SourceMatrix> meshToWorld(scene.meshes.size());
    std::vector<bool> placed(scene.meshes.size(), false);
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        for (std::uint32_t m : scene.nodes[i].meshes) {
            if (m < scene.meshes.size() && !placed[m]) {
                placed[m] = true;
                meshToWorld[m] = nodeToWorld[i];
            }
        }
    }
    return meshToWorld;
}

} // namespace

SimplifierInput MakeSimplifierInput(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes) {
    const std::vector<SourceMatrix> meshToWorld = MeshesToWorld(scene);
    SimplifierInput input;
    for (const BudgetMesh& budgetMesh : meshes) {
        const ImportedMesh& mesh = scene.meshes[budgetMesh.mesh];
        const std::size_t base = input.positions.size() / 3;
        input.firstVertex.push_back(base);
        input.firstIndex.push_back(input.indices.size());
        const SourceMatrix& m = meshToWorld[budgetMesh.mesh];
        const std::vector<std::uint32_t> first = FirstEqualVertices(mesh);
        const std::uint32_t none = ~0u;
        std::vector<std::uint32_t> vertexOf(mesh.positions.size(), none);
        for (const SourceTriangle& triangle : mesh.triangles) {
            for (std::uint32_t v : triangle) {
                std::uint32_t& vertex = vertexOf[first[v]];
                if (vertex == none) {
                    vertex = static_cast<std::uint32_t>(input.sourceVertex.size());
                    input.sourceVertex.push_back(first[v]);
                    const SourceVec3& p = mesh.positions[first[v]];
                    for (int r = 0; r < 3; ++r)
                        input.positions.push_back(m.m[r][0] * p[0] + m.m[r][1] * p[1] + m.m[r][2] * p[2] + m.m[r][3]);
                }
                input.indices.push_back(vertex);
            }
        }
    }
    input.firstVertex.push_back(input.positions.size() / 3);
    input.firstIndex.push_back(input.indices.size());
    return input;
}
