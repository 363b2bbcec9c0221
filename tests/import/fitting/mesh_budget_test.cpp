#include "import/fitting/mesh_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

// The ids as a list of (bone, weight bits) per vertex names them: sets
// numbered from 1 in the order their first vertex comes.
std::vector<std::uint32_t> ReferenceWeightSets(const ImportedMesh& mesh) {
    using Weights = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    std::vector<Weights> weights(mesh.positions.size());
    for (std::size_t b = 0; b < mesh.skin.size(); ++b)
        for (const ImportedVertexWeight& w : mesh.skin[b].weights) {
            if (w.vertex >= weights.size())
                continue;
            std::uint32_t bits;
            std::memcpy(&bits, &w.weight, sizeof bits);
            weights[w.vertex].emplace_back(static_cast<std::uint32_t>(b), bits);
        }
    std::vector<std::uint32_t> ids(weights.size(), 0);
    std::map<Weights, std::uint32_t> known;
    for (std::size_t v = 0; v < weights.size(); ++v)
        if (!weights[v].empty())
            ids[v] = known.emplace(weights[v], static_cast<std::uint32_t>(known.size() + 1)).first->second;
    return ids;
}

TEST(WeightSets, EqualWeightsBoneByBoneShareAnIdNumberedInOrderOfFirstUse) {
    ImportedMesh mesh;
    mesh.positions.resize(7);
    mesh.skin.resize(3);
    // Vertices 0 and 3 alike, 1 and 4 alike (with vertex 4's weights listed
    // in another order within their bones' lists), 2 with the same weights
    // as 0 on other bones, 5 with a weight of -0 where 0 has 0, 6 unweighted;
    // a weight past the vertices is left out.
    mesh.skin[0].weights = {{0, 0.5f}, {3, 0.5f}, {1, 1.0f}, {2, 0.25f}, {5, 0.5f}, {9, 1.0f}};
    mesh.skin[1].weights = {{0, 0.0f}, {3, 0.0f}, {5, -0.0f}, {4, 1.0f}};
    mesh.skin[2].weights = {{2, 0.5f}, {2, 0.0f}, {1, 0.25f}};
    mesh.skin[0].weights.push_back({4, 1.0f});
    mesh.skin[2].weights.push_back({4, 0.25f});
    const std::vector<std::uint32_t> ids = WeightSets(mesh);
    EXPECT_EQ(ids, ReferenceWeightSets(mesh));
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[3], ids[0]);
    EXPECT_NE(ids[2], ids[0]);
    EXPECT_NE(ids[5], ids[0]);
    EXPECT_EQ(ids[6], 0u);
}

TEST(WeightSets, ManyVerticesOfFewSetsAgreeWithTheListsTheyStandFor) {
    ImportedMesh mesh;
    const std::uint32_t vertices = 5000;
    mesh.positions.resize(vertices);
    mesh.skin.resize(12);
    for (std::uint32_t v = 0; v < vertices; ++v) {
        if (v % 97 == 13)
            continue; // unweighted
        const std::uint32_t kind = (v * 2654435761u) >> 24;
        for (std::uint32_t k = 0; k < 1 + kind % 4; ++k)
            mesh.skin[(kind + 5 * k) % 12].weights.push_back({v, 0.125f * float(1 + (kind >> 3) % 5)});
    }
    EXPECT_EQ(WeightSets(mesh), ReferenceWeightSets(mesh));
    EXPECT_EQ(WeightSets(ImportedMesh{}), std::vector<std::uint32_t>{});
}

} // namespace
