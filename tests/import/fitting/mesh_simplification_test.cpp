// The simplification stage on its own: how it counts the meshes as the
// exporter will, that a scene within the budget stays as it is, and what a
// simplified mesh keeps of its source (positions, normals, texture
// coordinates, weights, seams), on hand-made scenes and Testwuson.X.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "import/reading/isolated_reading.h"
#include "import/fitting/mesh_budget.h"
#include "import/fitting/mesh_simplification.h"
#include "support/large_model.h"
#include "support/test_support.h"

namespace {

const std::string kModels = MS3D_MODELS_DIR;

// A flat square of n x n quads in the xz plane, one vertex per corner of
// the grid, smooth normals up, texture coordinates spanning it.
ImportedMesh Sheet(int n, float size, float x0 = 0) {
    ImportedMesh mesh;
    mesh.name = "sheet";
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            mesh.positions.push_back({x0 + size * i / n, 0, size * j / n});
            mesh.normals.push_back({0, 1, 0});
            mesh.uvs.push_back({static_cast<float>(i) / n, static_cast<float>(j) / n});
        }
    }
    auto at = [n](int i, int j) { return static_cast<std::uint32_t>(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            mesh.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return mesh;
}

// The same mesh with every triangle corner a vertex of its own, as .x and
// FBX files come from assimp.
ImportedMesh Unshared(const ImportedMesh& mesh) {
    ImportedMesh soup = mesh;
    soup.positions.clear();
    soup.normals.clear();
    soup.uvs.clear();
    soup.triangles.clear();
    for (const SourceTriangle& triangle : mesh.triangles) {
        SourceTriangle corners;
        for (std::size_t k = 0; k < 3; ++k) {
            corners[k] = static_cast<std::uint32_t>(soup.positions.size());
            soup.positions.push_back(mesh.positions[triangle[k]]);
            soup.normals.push_back(mesh.normals[triangle[k]]);
            soup.uvs.push_back(mesh.uvs[triangle[k]]);
        }
        soup.triangles.push_back(corners);
    }
    return soup;
}

// A scene whose root names the meshes given (a mesh index twice: two nodes).
ImportedScene SceneOf(std::vector<ImportedMesh> meshes, const std::vector<std::uint32_t>& uses) {
    ImportedScene scene;
    scene.nodes.push_back(ImportedNode{});
    for (std::uint32_t m : uses) {
        ImportedNode node;
        node.name = "n" + std::to_string(scene.nodes.size());
        node.parent = 0;
        node.meshes = {m};
        scene.nodes.push_back(node);
    }
    scene.meshes = std::move(meshes);
    scene.materials.push_back(ImportedMaterial{});
    return scene;
}

bool SameBits(const SourceVec3& a, const SourceVec3& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

TEST(MeshBudget, CountsEveryUseAndWeldsAsTheHostMesh) {
    ImportedMesh sheet = Sheet(2, 1);    // 9 vertices, 8 triangles
    ImportedMesh soup = Unshared(sheet); // 24 corners, welded into 9
    // A twin of vertex 4 across a UV seam welds into it; one bound to
    // another bone stays a vertex of its own.
    ImportedMesh seam = sheet;
    seam.positions.push_back(seam.positions[4]);
    seam.normals.push_back(seam.normals[4]);
    seam.uvs.push_back({0.5f, 0.75f});
    ImportedMesh split = seam;
    split.skin.push_back(ImportedSkinBone{"a", -1, {}, {{4, 1.0f}}});
    split.skin.push_back(ImportedSkinBone{"b", -1, {}, {{9, 1.0f}}});
    ImportedMesh notFinite = sheet;
    notFinite.positions[0][0] = NAN;
    ImportedMesh unused = sheet;

    struct Case {
        const char* name;
        ImportedMesh mesh;
        std::vector<std::uint32_t> uses;
        MeshTally expected;
    };
    const Case cases[] = {
        {"plain", sheet, {0}, {1, 9, 8}},
        {"named twice", sheet, {0, 0}, {2, 18, 16}},
        {"corners welded", soup, {0}, {1, 9, 8}},
        {"seam twin welded", seam, {0}, {1, 9, 8}},
        {"weights keep a vertex apart", split, {0}, {1, 10, 8}},
        {"not finite", notFinite, {0}, {0, 0, 0}},
        {"named by no node", unused, {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedScene scene = SceneOf({c.mesh}, c.uses);
        const MeshTally tally = TallyOf(scene, ExportedMeshes(scene));
        EXPECT_EQ(tally.meshes, c.expected.meshes);
        EXPECT_EQ(tally.vertices, c.expected.vertices);
        EXPECT_EQ(tally.triangles, c.expected.triangles);
    }
}

TEST(MeshSimplification, WithinTheBudgetNothingChanges) {
    ImportedScene scene = SceneOf({Sheet(10, 1), Unshared(Sheet(5, 1, 2))}, {0, 1, 1});
    const ImportedScene before = scene;
    // 200 + 2 * 50 triangles, 121 + 2 * 36 vertices: exactly the budget.
    const SimplificationOutcome outcome = SimplifyToFit(scene, 300, true);
    EXPECT_FALSE(outcome.pastBudget);
    EXPECT_FALSE(outcome.simplified);
    EXPECT_EQ(outcome.before.triangles, 300u);
    EXPECT_EQ(SimplificationWarning(outcome), "");
    ASSERT_EQ(scene.meshes.size(), before.meshes.size());
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        EXPECT_EQ(scene.meshes[m].positions, before.meshes[m].positions);
        EXPECT_EQ(scene.meshes[m].triangles, before.meshes[m].triangles);
        EXPECT_EQ(scene.meshes[m].uvs, before.meshes[m].uvs);
    }
}

TEST(MeshSimplification, EveryMeshKeepsTrianglesAndTheBudgetHolds) {
    // A large flat sheet, a small one named twice, and a tiny dense one
    // that the shared error would take away whole.
    ImportedScene scene = SceneOf({Sheet(60, 10), Unshared(Sheet(8, 1, 12)), Sheet(20, 0.001f, 20)}, {0, 1, 1, 2});
    const SimplificationOutcome outcome = SimplifyToFit(scene, 1000, true);
    ASSERT_TRUE(outcome.simplified);
    EXPECT_TRUE(outcome.Fits());
    EXPECT_EQ(outcome.before.triangles, 7200u + 2 * 128 + 800);
    EXPECT_EQ(TallyOf(scene, ExportedMeshes(scene)).triangles, outcome.after.triangles);
    EXPECT_EQ(TallyOf(scene, ExportedMeshes(scene)).vertices, outcome.after.vertices);
    EXPECT_LE(outcome.after.triangles, 1000u);
    for (const ImportedMesh& mesh : scene.meshes)
        EXPECT_FALSE(mesh.triangles.empty()) << mesh.name;
    // Flat sheets lose nothing of their shape.
    EXPECT_LT(outcome.largestDeviation, 1e-4);
    EXPECT_EQ(SimplificationWarning(outcome).rfind("simplified 8256 triangles to " +
                                                       std::to_string(outcome.after.triangles) +
                                                       " in 4 meshes to fit the budget of 1000; largest deviation ",
                                                   0),
              0u)
        << SimplificationWarning(outcome);
}

// Faceted: every triangle its own normal, so every place of the sheet is a
// corner of hard edges, which keeping them in place cannot take away.
ImportedMesh Faceted(int n) {
    ImportedMesh loose = Unshared(Sheet(n, 1));
    for (std::size_t v = 0; v < loose.normals.size(); ++v) {
        const float tilt = 0.01f * static_cast<float>(v / 3);
        loose.normals[v] = {0, 1 / std::sqrt(1 + tilt * tilt), tilt / std::sqrt(1 + tilt * tilt)};
    }
    return loose;
}

TEST(MeshSimplification, HardEdgesGiveWayWhenNothingElseFits) {
    ImportedScene scene = SceneOf({Faceted(5)}, {0});
    const SimplificationOutcome outcome = SimplifyToFit(scene, 20, true);
    EXPECT_TRUE(outcome.pastBudget);
    EXPECT_TRUE(outcome.Fits());
    EXPECT_TRUE(outcome.acrossSeams);
    EXPECT_EQ(TallyOf(scene, ExportedMeshes(scene)).vertices, outcome.after.vertices);
    EXPECT_LE(outcome.after.vertices, 20u);
    EXPECT_FALSE(scene.meshes[0].triangles.empty());
    // Every corner keeps a source vertex's texture coordinates and normal.
    const ImportedMesh source = Faceted(5);
    for (std::size_t v = 0; v < scene.meshes[0].positions.size(); ++v) {
        bool found = false;
        for (std::size_t s = 0; s < source.positions.size() && !found; ++s)
            found = SameBits(source.positions[s], scene.meshes[0].positions[v]) &&
                    SameBits(source.normals[s], scene.meshes[0].normals[v]) && source.uvs[s] == scene.meshes[0].uvs[v];
        EXPECT_TRUE(found) << "vertex " << v;
    }
    EXPECT_EQ(SimplificationWarning(outcome),
              "simplified 50 triangles to " + std::to_string(outcome.after.triangles) +
                  " in 1 mesh to fit the budget of 20; largest deviation 0% of the model's size; texture "
                  "coordinates may stretch across UV seams and hard edges")
        << SimplificationWarning(outcome);

    // Beside a mesh that shrinks: both end within the budget.
    ImportedScene both = SceneOf({Sheet(20, 10, 5), Faceted(5)}, {0, 1});
    const SimplificationOutcome shrunk = SimplifyToFit(both, 20, true);
    EXPECT_TRUE(shrunk.Fits());
    EXPECT_LE(shrunk.after.vertices, 20u);
    EXPECT_LE(shrunk.after.triangles, 20u);
    for (const ImportedMesh& mesh : both.meshes)
        EXPECT_FALSE(mesh.triangles.empty()) << mesh.name;
}

// Many meshes, each named by several nodes, each faceted: every step the
// budget may take, down to one triangle of each and past it.
TEST(MeshSimplification, TheBudgetHoldsAtEveryStep) {
    std::vector<ImportedMesh> meshes;
    std::vector<std::uint32_t> uses;
    for (std::uint32_t m = 0; m < 12; ++m) {
        meshes.push_back(m % 2 ? Faceted(6) : Sheet(12, 1, 2.0f * static_cast<float>(m)));
        meshes.back().name = "m" + std::to_string(m);
        uses.insert(uses.end(), {m, m, m});
    }
    struct Case {
        std::size_t budget;
        bool reachable; // every mesh keeps a triangle
    };
    const Case cases[] = {{3000, true}, {1000, true}, {300, true}, {120, true}, {108, true}, {60, false}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        ImportedScene scene = SceneOf(meshes, uses);
        const SimplificationOutcome outcome = SimplifyToFit(scene, c.budget, true);
        ASSERT_TRUE(outcome.simplified);
        EXPECT_TRUE(outcome.Fits());
        const MeshTally tally = TallyOf(scene, ExportedMeshes(scene));
        EXPECT_EQ(tally.vertices, outcome.after.vertices);
        EXPECT_EQ(tally.triangles, outcome.after.triangles);
        EXPECT_LE(tally.vertices, c.budget);
        EXPECT_LE(tally.triangles, c.budget);
        std::size_t empty = 0;
        for (const ImportedMesh& mesh : scene.meshes)
            empty += mesh.triangles.empty() ? 1 : 0;
        EXPECT_EQ(empty, outcome.meshesLeftOut);
        EXPECT_EQ(empty == 0, c.reachable);
        if (c.reachable && c.budget >= 300) {
            EXPECT_GE(std::max(tally.vertices, tally.triangles) * 100, c.budget * 97);
        }
    }
    ImportedScene scene = SceneOf(meshes, uses);
    const SimplificationOutcome outcome = SimplifyToFit(scene, 60, true);
    const std::string warning = SimplificationWarning(outcome);
    EXPECT_NE(warning.find("; " + std::to_string(outcome.meshesLeftOut) +
                           " meshes left out: the budget has no room for a triangle of each"),
              std::string::npos)
        << warning;
}

// Per vertex of a mesh, its weights as (bone, weight) pairs.
std::vector<std::vector<std::pair<std::string, float>>> WeightsOf(const ImportedMesh& mesh) {
    std::vector<std::vector<std::pair<std::string, float>>> weights(mesh.positions.size());
    for (const ImportedSkinBone& bone : mesh.skin)
        for (const ImportedVertexWeight& w : bone.weights)
            weights.at(w.vertex).emplace_back(bone.name, w.weight);
    return weights;
}

using Place = std::tuple<float, float, float, float, float>; // position and texture coordinates

Place PlaceOf(const ImportedMesh& mesh, std::uint32_t v) {
    return {mesh.positions[v][0], mesh.positions[v][1], mesh.positions[v][2], mesh.uvs[v][0], mesh.uvs[v][1]};
}

// Per vertex, its UV chart: the triangles joined where they share a corner
// with the same position and texture coordinates.
std::vector<std::size_t> Charts(const ImportedMesh& mesh) {
    std::map<Place, std::size_t> node;
    std::vector<std::size_t> of(mesh.positions.size()), parent;
    for (std::uint32_t v = 0; v < mesh.positions.size(); ++v) {
        of[v] = node.emplace(PlaceOf(mesh, v), node.size()).first->second;
    }
    parent.resize(node.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](std::size_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (const SourceTriangle& t : mesh.triangles) {
        parent[find(of[t[1]])] = find(of[t[0]]);
        parent[find(of[t[2]])] = find(of[t[0]]);
    }
    for (std::size_t& chart : of)
        chart = find(chart);
    return of;
}

TEST(MeshSimplification, TestwusonKeepsItsVerticesWeightsAndSeams) {
    ImportedScene source;
    std::string error;
    ASSERT_TRUE(ReadSceneIsolated(kModels + "/x/Testwuson.X", source, &error)) << error;
    ImportedScene scene = source;
    const SimplificationOutcome outcome = SimplifyToFit(scene, 1000, true);
    ASSERT_TRUE(outcome.simplified);
    EXPECT_TRUE(outcome.Fits());
    EXPECT_GT(outcome.after.triangles, 900u);

    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        const ImportedMesh& was = source.meshes[m];
        const ImportedMesh& now = scene.meshes[m];
        ASSERT_FALSE(was.uvs.empty());
        ASSERT_FALSE(was.normals.empty());
        const auto weightsWere = WeightsOf(was), weightsNow = WeightsOf(now);
        const std::vector<std::size_t> charts = Charts(was);
        // Every kept vertex is a source vertex, in the source's order, with
        // its normal, texture coordinates and weights.
        std::vector<std::size_t> sourceOf(now.positions.size());
        std::size_t s = 0;
        for (std::size_t v = 0; v < now.positions.size(); ++v, ++s) {
            while (s < was.positions.size() &&
                   !(SameBits(was.positions[s], now.positions[v]) && SameBits(was.normals[s], now.normals[v]) &&
                     was.uvs[s] == now.uvs[v] && weightsWere[s] == weightsNow[v]))
                ++s;
            ASSERT_LT(s, was.positions.size()) << "vertex " << v << " is no source vertex";
            sourceOf[v] = s;
        }
        // No triangle spans a seam: its corners lie in one chart.
        for (const SourceTriangle& t : now.triangles) {
            EXPECT_EQ(charts[sourceOf[t[0]]], charts[sourceOf[t[1]]]);
            EXPECT_EQ(charts[sourceOf[t[0]]], charts[sourceOf[t[2]]]);
        }
        EXPECT_EQ(now.bones, was.bones);
        ASSERT_EQ(now.skin.size(), was.skin.size());
    }
}

// Every bit of two meshes alike: vertices, triangles and skin weights.
void ExpectSameMesh(const ImportedMesh& a, const ImportedMesh& b) {
    ASSERT_EQ(a.positions.size(), b.positions.size()) << a.name;
    for (std::size_t v = 0; v < a.positions.size(); ++v)
        ASSERT_TRUE(SameBits(a.positions[v], b.positions[v])) << a.name << " vertex " << v;
    ASSERT_EQ(a.normals.size(), b.normals.size());
    for (std::size_t v = 0; v < a.normals.size(); ++v)
        ASSERT_TRUE(SameBits(a.normals[v], b.normals[v])) << a.name << " normal " << v;
    ASSERT_EQ(std::memcmp(a.uvs.data(), b.uvs.data(), a.uvs.size() * sizeof(SourceVec2)), 0) << a.name;
    EXPECT_EQ(a.uvs.size(), b.uvs.size());
    EXPECT_EQ(a.triangles, b.triangles) << a.name;
    ASSERT_EQ(a.skin.size(), b.skin.size()) << a.name;
    for (std::size_t k = 0; k < a.skin.size(); ++k) {
        ASSERT_EQ(a.skin[k].weights.size(), b.skin[k].weights.size()) << a.name << " bone " << k;
        for (std::size_t w = 0; w < a.skin[k].weights.size(); ++w) {
            EXPECT_EQ(a.skin[k].weights[w].vertex, b.skin[k].weights[w].vertex);
            EXPECT_EQ(std::memcmp(&a.skin[k].weights[w].weight, &b.skin[k].weights[w].weight, sizeof(float)), 0);
        }
    }
}

// The meshes are simplified on threads, each mesh in one: the large model
// comes out the same, bit for bit, on one thread and on several, at the
// file's budget and at budgets that give up seams and go on to clustering.
TEST(MeshSimplification, ThreadsChangeNothing) {
    TempDir dir;
    const LargeModelFile model = WriteLargeModel(dir.Path());
    ImportedScene source;
    std::string error;
    ASSERT_TRUE(ReadSceneIsolated(model.path, source, &error)) << error;
    struct Case {
        std::size_t budget;
        bool acrossSeams, clustered;
    };
    const Case cases[] = {{65534, false, false}, {200, true, false}, {12, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        ImportedScene one = source;
        const SimplificationOutcome alone = SimplifyToFit(one, c.budget, true, 1);
        ASSERT_TRUE(alone.simplified);
        EXPECT_EQ(alone.acrossSeams, c.acrossSeams);
        EXPECT_EQ(alone.clustered, c.clustered);
        for (unsigned workers : {2u, 3u, 8u}) {
            SCOPED_TRACE(workers);
            ImportedScene many = source;
            const SimplificationOutcome shared = SimplifyToFit(many, c.budget, true, workers);
            EXPECT_EQ(SimplificationWarning(shared), SimplificationWarning(alone));
            EXPECT_EQ(std::memcmp(&shared.largestDeviation, &alone.largestDeviation, sizeof(double)), 0);
            ASSERT_EQ(many.meshes.size(), one.meshes.size());
            for (std::size_t m = 0; m < one.meshes.size(); ++m)
                ExpectSameMesh(many.meshes[m], one.meshes[m]);
        }
    }
}

} // namespace
