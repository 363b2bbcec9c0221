/*
 * Works out how many vertices and triangles the scene's meshes will take up in the file, and keeps
 * the numbering behind that count. ExportedMeshes picks the meshes to count and has FileVertices
 * number each one's vertices, splitting the host's welded vertices wherever the ids from
 * WeightSets differ. TallyOf and FileVerticesUsed then work from those records without welding
 * again. TallyOf takes vertex counts from the records but triangle counts from the scene, so the
 * records must describe the scene's meshes as they stand.
 */
#include "import/fitting/mesh_budget.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "import/fitting/worker_threads.h"
#include "import/hosting/host_mesh.h"

std::vector<std::uint32_t> WeightSets(const ImportedMesh& mesh) {
    const std::size_t n = mesh.positions.size();
    std::vector<std::uint32_t> ids(n, 0);
    if (mesh.skin.empty())
        return ids;
    // Every vertex's weights in one array, vertex after vertex, each
    // vertex's bone by bone (a counting sort): no list of its own per vertex.
    using Weight = std::pair<std::uint32_t, std::uint32_t>; // bone, weight bits
    // Counts go in one place late, so that the running sum turns first[v] to first[v + 1] into
    // vertex v's range. Counts of 2, 0 and 1 give 0, 2, 2, 3: vertex 1 has an empty range and
    // vertex 2 owns entry 2.
    std::vector<std::size_t> first(n + 1, 0);
    for (const ImportedSkinBone& bone : mesh.skin) {
        for (const ImportedVertexWeight& w : bone.weights) {
            if (w.vertex < n)
                ++first[w.vertex + 1];
        }
    }
    for (std::size_t v = 0; v < n; ++v)
        first[v + 1] += first[v];
    std::vector<Weight> weights(first[n]);
    // A separate write position per vertex, since first must keep the range starts for the lookups
    // below.
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (std::size_t b = 0; b < mesh.skin.size(); ++b) {
        for (const ImportedVertexWeight& w : mesh.skin[b].weights) {
            // Must skip the same weights as the counting pass, or the ranges would not match what
            // is written.
            if (w.vertex >= n)
                continue;
            std::uint32_t bits;
            // Comparing bits keeps equality exact and in step with the hash.
            std::memcpy(&bits, &w.weight, sizeof bits);
            weights[next[w.vertex]++] = Weight(static_cast<std::uint32_t>(b), bits);
        }
    }
    // Sets are known by the first vertex that has them; ids count them in
    // that order.
    const Weight* all = weights.data();
    const std::size_t* from = first.data();
    // The map's keys are vertex numbers, but hash and equality read the weights behind them, so
    // weights and first must not change while the map is in use.
    auto hash = [all, from](std::uint32_t v) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (std::size_t k = from[v]; k < from[v + 1]; ++k) {
            h ^= (static_cast<std::uint64_t>(all[k].first) << 32) | all[k].second;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
        }
        return static_cast<std::size_t>(h);
    };
    auto same = [all, from](std::uint32_t a, std::uint32_t b) {
        // Lengths come first because std::equal reads as many entries from b as a has.
        return from[a + 1] - from[a] == from[b + 1] - from[b] &&
               std::equal(all + from[a], all + from[a + 1], all + from[b]);
    };
    std::unordered_map<std::uint32_t, std::uint32_t, decltype(hash), decltype(same)> known(n, hash, same);
    for (std::size_t v = 0; v < n; ++v) {
        // Ids start at 1, leaving 0 for vertices without weights: sets A, none, A, B become 1, 0,
        // 1, 2.
        if (from[v] != from[v + 1])
            ids[v] = known.emplace(static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(known.size() + 1))
                         .first->second;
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
        // Both ids fit side by side in 64 bits, so two vertices share a key only when weld and
        // weights both agree.
        const std::uint64_t key = (static_cast<std::uint64_t>(welded[v]) << 32) | weights[v];
        welded[v] = classes.emplace(key, static_cast<std::uint32_t>(classes.size())).first->second;
    }
    *count = classes.size();
    return welded;
}

bool Exported(const ImportedMesh& mesh) { return !mesh.triangles.empty() && NonFiniteParts(mesh).empty(); }

} // namespace

std::vector<BudgetMesh> ExportedMeshes(const ImportedScene& scene, unsigned workers) {
    std::vector<std::size_t> uses(scene.meshes.size(), 0);
    for (const ImportedNode& node : scene.nodes) {
        for (std::uint32_t m : node.meshes) {
            if (m < scene.meshes.size())
                ++uses[m];
        }
    }
    // Each mesh welded on its own thread, kept in the scene's order; small
    // meshes are not worth handing out one by one.
    const std::size_t kLeastPerMesh = 4096;
    std::size_t vertices = 0;
    for (const ImportedMesh& mesh : scene.meshes)
        vertices += mesh.positions.size();
    // Compares the average size: 10 meshes with 30000 vertices fall short of 40960 and run on one
    // thread.
    if (vertices < kLeastPerMesh * scene.meshes.size())
        workers = 1;
    std::vector<BudgetMesh> all(scene.meshes.size());
    std::vector<char> exported(scene.meshes.size(), 0); // not vector<bool>: each thread writes its own
    ForEachItem(scene.meshes.size(), workers, [&](std::size_t m) {
        if (uses[m] == 0 || !Exported(scene.meshes[m]))
            return;
        exported[m] = 1;
        all[m].mesh = static_cast<std::uint32_t>(m);
        all[m].uses = uses[m];
        all[m].fileVertex = FileVertices(scene.meshes[m], &all[m].fileVertices);
    });
    // Gathered after the threads finish, in index order, so the result doesn't depend on their
    // timing.
    std::vector<BudgetMesh> meshes;
    for (std::size_t m = 0; m < all.size(); ++m) {
        if (exported[m] != 0)
            meshes.push_back(std::move(all[m]));
    }
    return meshes;
}

std::size_t FileVerticesUsed(const BudgetMesh& mesh, const std::vector<SourceTriangle>& triangles) {
    std::vector<bool> used(mesh.fileVertices, false);
    std::size_t count = 0;
    for (const SourceTriangle& triangle : triangles) {
        for (std::uint32_t v : triangle) {
            // Triangles must use the source mesh's own vertex numbers, as the index isn't checked.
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
