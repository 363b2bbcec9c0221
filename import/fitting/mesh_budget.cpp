#include "import/fitting/mesh_budget.h"

#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "import/hosting/host_mesh.h"

std::vector<std::uint32_t> WeightSets(const ImportedMesh& mesh) {
    const std::size_t n = mesh.positions.size();
    std::vector<std::uint32_t> ids(n, 0);
    if (mesh.skin.empty())
        return ids;
    using Weights = std::vector<std::pair<std::uint32_t, std::uint32_t>>; // bone, weight bits
    std::vector<Weights> weights(n);
    for (std::size_t b = 0; b < mesh.skin.size(); ++b) {
        for (const ImportedVertexWeight& w : mesh.skin[b].weights) {
            if (w.vertex >= n)
                continue;
            std::uint32_t bits;
            std::memcpy(&bits, &w.weight, sizeof bits);
            weights[w.vertex].emplace_back(static_cast<std::uint32_t>(b), bits);
        }
    }
    std::map<Weights, std::uint32_t> known;
    for (std::size_t v = 0; v < n; ++v) {
        if (!weights[v].empty())
            ids[v] = known.emplace(std::move(weights[v]), static_cast<std::uint32_t>(known.size() + 1)).first->second;
    }
    return ids;
}

namespace {

// Welded vertices told apart further by their weights.
std::vector<std::uint32_t> FileVertices(const ImportedMesh& mesh, std::size_t* count) {
    std::vector<std::uint32_t> welded = WeldedVertices(mesh, count);
    if (mesh.skin.empty())
        return welded;
    const std::vector<std::uint32_t> weights = WeightSets(mesh);
    std::unordered_map<std::uint64_t, std::uint32_t> classes;
    classes.reserve(welded.size());
    for (std::size_t v = 0; v < welded.size(); ++v) {
        const std::uint64_t key = (static_cast<std::uint64_t>(welded[v]) << 32) | weights[v];
        welded[v] = classes.emplace(key, static_cast<std::uint32_t>(classes.size())).first->second;
    }
    *count = classes.size();
    return welded;
}

bool Exported(const ImportedMesh& mesh) {
    return !mesh.triangles.empty() && NonFiniteParts(mesh).empty();
}

} // namespace

std::vector<BudgetMesh> ExportedMeshes(const ImportedScene& scene) {
    std::vector<std::size_t> uses(scene.meshes.size(), 0);
    for (const ImportedNode& node : scene.nodes) {
        for (std::uint32_t m : node.meshes) {
            if (m < scene.meshes.size())
                ++uses[m];
        }
    }
    std::vector<BudgetMesh> meshes;
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        if (uses[m] == 0 || !Exported(scene.meshes[m]))
            continue;
        BudgetMesh mesh;
        mesh.mesh = static_cast<std::uint32_t>(m);
        mesh.uses = uses[m];
        mesh.fileVertex = FileVertices(scene.meshes[m], &mesh.fileVertices);
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

std::size_t FileVerticesUsed(const BudgetMesh& mesh, const std::vector<SourceTriangle>& triangles) {
    std::vector<bool> used(mesh.fileVertices, false);
    std::size_t count = 0;
    for (const SourceTriangle& triangle : triangles) {
        for (std::uint32_t v : triangle) {
            const std::uint32_t file = mesh.fileVertex[v];
            if (!used[file]) {
                used[file] = true;
                ++count;
            }
        }
    }
    return count;
}

MeshTally TallyOf(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes) {
    MeshTally tally;
    for (const BudgetMesh& mesh : meshes) {
        tally.meshes += mesh.uses;
        tally.vertices += mesh.uses * mesh.fileVertices;
        tally.triangles += mesh.uses * scene.meshes[mesh.mesh].triangles.size();
    }
    return tally;
}
