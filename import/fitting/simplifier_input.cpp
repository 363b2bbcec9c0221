/*
 * Flattens the budget's meshes into shared vertex and index buffers, and maps simplified triangles
 * back to source vertices. MakeSimplifierInput comes first: it merges equal vertices, places them
 * in the world and records which source vertex each came from. MakeWeldedInput then reads those
 * buffers, together with the same scene and mesh list in the same order, and joins vertices
 * further in the marked meshes. CornersOf reverses that join for one triangle, and its result
 * indexes the first buffer, whose sourceVertex leads back to the mesh.
 */
#include "import/fitting/simplifier_input.h"

#include <cstdint>
#include <cstring>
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
    // An attribute counts only when it has one entry per position; otherwise its key bits stay 0
    // and it keeps no vertices apart.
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
        // emplace leaves an existing entry alone, so the lowest index with this key wins: vertices
        // A, B, A give 0, 1, 0. A vertex that is named here therefore always names itself.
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
        // A parent's world transform is ready only if it comes earlier in the list, so a node
        // whose parent index is negative, its own or a later one is treated as a root.
        const bool hasParent = node.parent >= 0 && static_cast<std::size_t>(node.parent) < i;
        nodeToWorld[i] = hasParent ? Compose(nodeToWorld[static_cast<std::size_t>(node.parent)], node.nodeToParent)
                                   : node.nodeToParent;
    }
    // Runs after every node is composed, so a child is multiplied by its parent's raw transform,
    // not by the identity put in its place here.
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
            // Later nodes naming the same mesh are ignored, as are mesh indices out of range. A
            // mesh no node names keeps the default transform.
            if (m < scene.meshes.size() && !placed[m]) {
                placed[m] = true;
                meshToWorld[m] = nodeToWorld[i];
            }
        }
    }
    return meshToWorld;
}

// The position moved by the mesh's own few units in the last place of each
// coordinate (a finite float stays finite: the steps go towards zero).
float Nudged(float value, std::size_t mesh, std::size_t coordinate) {
    // Each coordinate takes six bits of the mesh number: mesh 70 = 64 + 6 moves x by 6 steps, y by
    // 1 and z by 0. The step triples stay distinct for the first 262144 meshes, and mesh 0 does
    // not move.
    const std::uint32_t steps = static_cast<std::uint32_t>(mesh >> (6 * coordinate)) & 63u;
    if (steps == 0 || value == 0.0f)
        return steps == 0 ? value : static_cast<float>(steps) * 1e-38f; // zero: a tiny number of its own
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // With the sign bit masked off, subtracting 1 from the bits gives the next float nearer zero:
    // 1.0f is 0x3f800000, and 6 steps make it 0x3f7ffffa. Stopping at 0 keeps a tiny value from
    // wrapping round to a huge one.
    const std::uint32_t magnitude = bits & 0x7fffffffu;
    bits = (bits & 0x80000000u) | (magnitude > steps ? magnitude - steps : 0u);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

SimplifierInput MakeSimplifierInput(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes) {
    const std::vector<SourceMatrix> meshToWorld = MeshesToWorld(scene);
    SimplifierInput input;
    for (std::size_t b = 0; b < meshes.size(); ++b) {
        const BudgetMesh& budgetMesh = meshes[b];
        const ImportedMesh& mesh = scene.meshes[budgetMesh.mesh];
        const std::size_t base = input.positions.size() / 3;
        input.firstVertex.push_back(base);
        input.firstIndex.push_back(input.indices.size());
        const SourceMatrix& m = meshToWorld[budgetMesh.mesh];
        const std::vector<std::uint32_t> first = FirstEqualVertices(mesh);
        const std::uint32_t none = ~0u;
        // Indexed by source vertex, but only the entries of first equal vertices are ever filled.
        std::vector<std::uint32_t> vertexOf(mesh.positions.size(), none);
        for (const SourceTriangle& triangle : mesh.triangles) {
            for (std::uint32_t v : triangle) {
                std::uint32_t& vertex = vertexOf[first[v]];
                if (vertex == none) {
                    // The number must be taken before the push below, while the size is still the
                    // new vertex's index. Triangles (5, 2, 7), with 7 equal to 2, give indices 0,
                    // 1, 1 and source vertices 5, 2.
                    vertex = static_cast<std::uint32_t>(input.sourceVertex.size());
                    input.sourceVertex.push_back(first[v]);
                    // The nudge depends only on the value, the mesh and the axis, so vertices of
                    // one mesh at the same world position still match bit for bit afterwards,
                    // which the welding relies on.
                    const SourceVec3& p = mesh.positions[first[v]];
                    for (int r = 0; r < 3; ++r)
                        input.positions.push_back(
                            Nudged(m.m[r][0] * p[0] + m.m[r][1] * p[1] + m.m[r][2] * p[2] + m.m[r][3], b,
                                   static_cast<std::size_t>(r)));
                }
                // Triangles whose corners merged are kept too, so triangle t of mesh b starts at
                // firstIndex[b] + 3 * t.
                input.indices.push_back(vertex);
            }
        }
    }
    // The closing entries let the last mesh's range be read as first[m] to first[m + 1], like any
    // other.
    input.firstVertex.push_back(input.positions.size() / 3);
    input.firstIndex.push_back(input.indices.size());
    return input;
}

WeldedInput MakeWeldedInput(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes,
                            const SimplifierInput& input, const std::vector<bool>& weld) {
    WeldedInput welded;
    const std::size_t seamVertices = input.sourceVertex.size();
    welded.looks.assign(seamVertices, {0, 0, 0, 0, 0});
    const std::uint32_t none = ~0u;
    // Maps each vertex of the input to its welded vertex; none also marks those not met yet, so
    // each is handled once.
    std::vector<std::uint32_t> weldedOf(seamVertices, none);
    std::vector<std::uint32_t> met; // seam vertices the triangles use, first use first
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        const ImportedMesh& mesh = scene.meshes[meshes[m].mesh];
        const std::vector<std::uint32_t> weights = WeightSets(mesh);
        const bool normals = mesh.normals.size() == mesh.positions.size();
        const bool uvs = mesh.uvs.size() == mesh.positions.size();
        welded.firstVertex.push_back(welded.positions.size() / 3);
        welded.firstIndex.push_back(welded.indices.size());
        // Made anew for each mesh, so vertices of different meshes are never joined.
        std::unordered_map<BitKey<4>, std::uint32_t, BitKeyHash> places;
        for (std::size_t i = input.firstIndex[m]; i < input.firstIndex[m + 1]; ++i) {
            const std::uint32_t v = input.indices[i];
            if (weldedOf[v] == none) {
                const std::uint32_t source = input.sourceVertex[v];
                BitKey<4> key;
                for (std::size_t c = 0; c < 3; ++c)
                    key.bits[c] = FloatBits(input.positions[3 * std::size_t{v} + c]);
                // A mesh not welded gives every vertex a place of its own.
                key.bits[3] = weld[m] ? weights[source] : v;
                // Used only if the key is new; otherwise emplace returns the welded vertex already
                // at that place and no position is added.
                const std::uint32_t next = static_cast<std::uint32_t>(welded.positions.size() / 3);
                const auto placed = places.emplace(key, next);
                if (placed.second) {
                    for (std::size_t c = 0; c < 3; ++c)
                        welded.positions.push_back(input.positions[3 * std::size_t{v} + c]);
                }
                weldedOf[v] = placed.first->second;
                met.push_back(v);
                std::array<float, 5>& look = welded.looks[v];
                for (std::size_t c = 0; c < 2; ++c)
                    look[c] = uvs ? mesh.uvs[source][c] : 0.0f;
                for (std::size_t c = 0; c < 3; ++c)
                    look[2 + c] = normals ? mesh.normals[source][c] : 0.0f;
            }
            welded.indices.push_back(weldedOf[v]);
        }
    }
    welded.firstVertex.push_back(welded.positions.size() / 3);
    welded.firstIndex.push_back(welded.indices.size());
    // Each welded vertex's seam vertices, grouped by a counting sort.
    const std::size_t count = welded.positions.size() / 3;
    // Counts go one slot late so that the running sum turns them into starts: groups of 2, 1 and 3
    // are stored as 0, 2, 1, 3 and become 0, 2, 3, 6.
    welded.firstJoined.assign(count + 1, 0);
    for (std::uint32_t v : met)
        ++welded.firstJoined[weldedOf[v] + 1];
    for (std::size_t w = 0; w < count; ++w)
        welded.firstJoined[w + 1] += welded.firstJoined[w];
    welded.joined.resize(met.size());
    // A copy of the starts serves as write cursors, leaving firstJoined intact. Filling in the
    // order of met puts each group's first used vertex at its front.
    std::vector<std::size_t> at(welded.firstJoined.begin(), welded.firstJoined.end() - 1);
    for (std::uint32_t v : met)
        welded.joined[at[weldedOf[v]]++] = v;
    return welded;
}

InputTriangle CornersOf(const WeldedInput& welded, const std::array<unsigned int, 3>& corners) {
    auto choices = [&](std::size_t k) { return welded.firstJoined[corners[k] + 1] - welded.firstJoined[corners[k]]; };
    std::size_t anchor = 0;
    // On a tie the earlier corner stays the anchor. With 3, 1 and 2 choices the second corner is
    // taken: its look is already settled, so the others adapt to it.
    for (std::size_t k = 1; k < 3; ++k) {
        if (choices(k) < choices(anchor))
            anchor = k;
    }
    InputTriangle triangle;
    triangle[anchor] = welded.joined[welded.firstJoined[corners[anchor]]];
    const std::array<float, 5>& look = welded.looks[triangle[anchor]];
    for (std::size_t k = 0; k < 3; ++k) {
        if (k == anchor)
            continue;
        // A negative value makes the first candidate always accepted, so the corner is set
        // whatever the distances; every welded vertex joins at least one.
        float nearest = -1;
        for (std::size_t j = welded.firstJoined[corners[k]]; j < welded.firstJoined[corners[k] + 1]; ++j) {
            const std::array<float, 5>& other = welded.looks[welded.joined[j]];
            float distance = 0;
            for (std::size_t c = 0; c < 5; ++c)
                distance += (other[c] - look[c]) * (other[c] - look[c]);
            // Squared differences of u, v and the normal weigh equally, and ties keep the earlier
            // candidate. If only u differs, with 0.9 at the anchor, candidates 0.1 and 1.0 score
            // about 0.64 and 0.01, so the second wins.
            if (nearest < 0 || distance < nearest) {
                nearest = distance;
                triangle[k] = welded.joined[j];
            }
        }
    }
    return triangle;
}
