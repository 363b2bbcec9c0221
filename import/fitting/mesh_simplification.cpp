// The search for the triangle count that fits, one meshoptimizer run per
// step, and the simplified meshes written back into the scene.
#include "import/fitting/mesh_simplification.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include <meshoptimizer.h>

#include "import/fitting/simplifier_input.h"
#include "import/fitting/surface_deviation.h"
#include "model/file_rules.h"

namespace {

// A mesh the shared run takes away whole keeps at least this many triangles
// (or all it has), so that every object stays in the file.
const std::size_t kFewestTriangles = 4;

// The search stops once the meshes fill this share of the budget (in 1/1000),
// or after this many simplifier runs.
const std::size_t kCloseEnough = 980;
const int kMostRuns = 6;

using InputTriangle = std::array<std::uint32_t, 3>; // indices into SimplifierInput's vertices

// One simplifier run: the meshes' triangles and how the exporter will count
// them.
struct Run {
    std::vector<std::vector<InputTriangle>> triangles; // per budget mesh
    std::vector<bool> changed;                         // per budget mesh: fewer triangles than the source
    MeshTally tally;
    std::size_t Largest() const { return std::max(tally.vertices, tally.triangles); }
};

// Mesh m's triangles, numbering its vertices from 0 in input's order.
std::vector<unsigned int> LocalIndices(const SimplifierInput& input, std::size_t m) {
    std::vector<unsigned int> local(input.indices.begin() + static_cast<std::ptrdiff_t>(input.firstIndex[m]),
                                    input.indices.begin() + static_cast<std::ptrdiff_t>(input.firstIndex[m + 1]));
    for (unsigned int& v : local)
        v -= static_cast<unsigned int>(input.firstVertex[m]);
    return local;
}

// The first count indices as triangles, numbering input's vertices from
// base on.
std::vector<InputTriangle> InputTriangles(const std::vector<unsigned int>& indices, std::size_t count,
                                          std::size_t base) {
    std::vector<InputTriangle> triangles(count / 3);
    const std::uint32_t offset = static_cast<std::uint32_t>(base);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        triangles[t] = {offset + indices[3 * t], offset + indices[3 * t + 1], offset + indices[3 * t + 2]};
    return triangles;
}

// The triangles as the source mesh's vertex indices.
std::vector<SourceTriangle> SourceTriangles(const SimplifierInput& input, const std::vector<InputTriangle>& triangles) {
    std::vector<SourceTriangle> source(triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (std::size_t k = 0; k < 3; ++k)
            source[t][k] = input.sourceVertex[triangles[t][k]];
    }
    return source;
}

// Mesh m alone, simplified as far as it goes down to kFewestTriangles, or
// whole when that takes it all away.
std::vector<InputTriangle> KeepSome(const SimplifierInput& input, std::size_t m) {
    const std::vector<unsigned int> local = LocalIndices(input, m);
    const float* positions = input.positions.data() + 3 * input.firstVertex[m];
    const std::size_t vertices = input.firstVertex[m + 1] - input.firstVertex[m];
    std::vector<unsigned int> kept(local.size());
    const std::size_t target = 3 * std::min(kFewestTriangles, local.size() / 3);
    const std::size_t count = meshopt_simplify(kept.data(), local.data(), local.size(), positions, vertices,
                                               3 * sizeof(float), target, FLT_MAX, 0, nullptr);
    return count == 0 ? InputTriangles(local, local.size(), input.firstVertex[m])
                      : InputTriangles(kept, count, input.firstVertex[m]);
}

// One run over every mesh at once down to targetIndices, meshes taken away
// whole given a few triangles back, then counted.
Run SimplifyAll(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes, const SimplifierInput& input,
                std::size_t targetIndices) {
    std::vector<unsigned int> kept(input.indices.size());
    const std::size_t count =
        meshopt_simplify(kept.data(), input.indices.data(), input.indices.size(), input.positions.data(),
                         input.positions.size() / 3, 3 * sizeof(float), targetIndices, FLT_MAX, 0, nullptr);
    Run run;
    run.triangles.resize(meshes.size());
    run.changed.assign(meshes.size(), false);
    // Collapses never join meshes: a triangle's corners lie in one mesh.
    for (std::size_t i = 0; i < count; i += 3) {
        const auto after = std::upper_bound(input.firstVertex.begin(), input.firstVertex.end(), kept[i]);
        const std::size_t m = static_cast<std::size_t>(after - input.firstVertex.begin()) - 1;
        run.triangles[m].push_back({kept[i], kept[i + 1], kept[i + 2]});
    }
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        const ImportedMesh& mesh = scene.meshes[meshes[m].mesh];
        if (run.triangles[m].empty())
            run.triangles[m] = KeepSome(input, m);
        run.changed[m] = run.triangles[m].size() < mesh.triangles.size();
        const std::size_t uses = meshes[m].uses;
        run.tally.meshes += uses;
        run.tally.triangles += uses * (run.changed[m] ? run.triangles[m].size() : mesh.triangles.size());
        run.tally.vertices += uses * (run.changed[m] ? FileVerticesUsed(meshes[m], SourceTriangles(input, run.triangles[m]))
                                                     : meshes[m].fileVertices);
    }
    return run;
}

// The better of two runs: one that fits over one that does not; of two that
// fit, the one closer to the budget; of two that do not, the smaller.
bool Better(const Run& a, const Run& b, std::size_t budget) {
    const bool aFits = a.Largest() <= budget, bFits = b.Largest() <= budget;
    if (aFits != bFits)
        return aFits;
    return aFits ? a.Largest() > b.Largest() : a.Largest() < b.Largest();
}

// Searches the target triangle count whose run fits the budget most
// closely: each step scales the target by how far the last run missed.
Run Search(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes, const SimplifierInput& input,
           const MeshTally& before, std::size_t budget) {
    const std::size_t total = input.indices.size() / 3;
    std::size_t target = std::max<std::size_t>(
        1, static_cast<std::size_t>(static_cast<double>(total) * budget /
                                    static_cast<double>(std::max(before.triangles, before.vertices))));
    Run best;
    bool any = false;
    for (int step = 0; step < kMostRuns; ++step) {
        Run run = SimplifyAll(scene, meshes, input, 3 * std::min(target, total));
        const std::size_t largest = run.Largest();
        const bool fits = largest <= budget;
        // A run no smaller than the last that did not fit: nothing shrinks further.
        const bool stuck = !fits && any && largest >= best.Largest();
        if (!any || Better(run, best, budget)) {
            best = std::move(run);
            any = true;
        }
        if (stuck || (fits && (largest * 1000 >= budget * kCloseEnough || target >= total)))
            break;
        // The count falls about in step with the target; a run past the
        // budget is followed by one a little below where that would land.
        const double scaled = static_cast<double>(target) * budget / static_cast<double>(largest);
        const std::size_t next = fits ? std::max(static_cast<std::size_t>(scaled), target + 1)
                                      : std::min(static_cast<std::size_t>(scaled * 0.995), target - 1);
        if (next == 0)
            break;
        target = next;
    }
    return best;
}

double Diagonal(const std::vector<float>& positions) {
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], positions[i]);
        high[i % 3] = std::max(high[i % 3], positions[i]);
    }
    double sum = 0;
    for (int c = 0; c < 3; ++c) {
        const double extent = positions.empty() ? 0.0 : static_cast<double>(high[c]) - low[c];
        sum += extent * extent;
    }
    return std::sqrt(sum);
}

// The farthest a removed vertex of a changed mesh lies from that mesh's
// triangles, in the source's world units.
double LargestDeviation(const SimplifierInput& input, const Run& run) {
    double largest = 0;
    for (std::size_t m = 0; m < run.triangles.size(); ++m) {
        if (!run.changed[m])
            continue;
        std::vector<bool> kept(input.firstVertex[m + 1] - input.firstVertex[m], false);
        for (const InputTriangle& triangle : run.triangles[m]) {
            for (std::uint32_t v : triangle)
                kept[v - input.firstVertex[m]] = true;
        }
        std::vector<std::uint32_t> removed;
        for (std::size_t v = 0; v < kept.size(); ++v) {
            if (!kept[v])
                removed.push_back(static_cast<std::uint32_t>(input.firstVertex[m] + v));
        }
        largest = std::max(largest, LargestDistance(input.positions, removed, run.triangles[m]));
    }
    return largest;
}

// The mesh with only the vertices the triangles name, in their order, and
// the triangles and skin weights renumbered.
ImportedMesh Kept(const ImportedMesh& mesh, const std::vector<SourceTriangle>& triangles) {
    const std::uint32_t none = ~0u;
    std::vector<std::uint32_t> renumbered(mesh.positions.size(), none);
    for (const SourceTriangle& triangle : triangles) {
        for (std::uint32_t v : triangle)
            renumbered[v] = 0;
    }
    ImportedMesh kept;
    kept.name = mesh.name;
    kept.material = mesh.material;
    kept.bones = mesh.bones;
    std::uint32_t next = 0;
    for (std::size_t v = 0; v < renumbered.size(); ++v) {
        if (renumbered[v] == none)
            continue;
        renumbered[v] = next++;
        kept.positions.push_back(mesh.positions[v]);
        if (!mesh.normals.empty())
            kept.normals.push_back(mesh.normals[v]);
        if (!mesh.uvs.empty())
            kept.uvs.push_back(mesh.uvs[v]);
    }
    for (const SourceTriangle& triangle : triangles)
        kept.triangles.push_back({renumbered[triangle[0]], renumbered[triangle[1]], renumbered[triangle[2]]});
    for (const ImportedSkinBone& bone : mesh.skin) {
        ImportedSkinBone keptBone = bone;
        keptBone.weights.clear();
        for (const ImportedVertexWeight& w : bone.weights) {
            if (w.vertex < renumbered.size() && renumbered[w.vertex] != none)
                keptBone.weights.push_back({renumbered[w.vertex], w.weight});
        }
        kept.skin.push_back(std::move(keptBone));
    }
    return kept;
}

} // namespace

SimplificationOutcome SimplifyToFit(ImportedScene& scene, std::size_t budget, bool simplify) {
    SimplificationOutcome outcome;
    outcome.budget = std::min({budget, kMaxTriangles, kMaxVertices});
    const std::vector<BudgetMesh> meshes = ExportedMeshes(scene);
    outcome.before = outcome.after = TallyOf(scene, meshes);
    outcome.pastBudget = !outcome.Fits();
    if (!outcome.pastBudget || !simplify)
        return outcome;

    const SimplifierInput input = MakeSimplifierInput(scene, meshes);
    const Run run = Search(scene, meshes, input, outcome.before, outcome.budget);
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        if (run.changed[m]) {
            ImportedMesh& mesh = scene.meshes[meshes[m].mesh];
            mesh = Kept(mesh, SourceTriangles(input, run.triangles[m]));
        }
    }
    outcome.after = run.tally;
    outcome.simplified = true;
    const double diagonal = Diagonal(input.positions);
    outcome.largestDeviation = diagonal > 0 ? LargestDeviation(input, run) / diagonal : 0;
    return outcome;
}

std::string BudgetName(std::size_t budget) {
    return budget == kMaxTriangles ? "the file's " + std::to_string(kMaxTriangles)
                                   : "the budget of " + std::to_string(budget);
}

std::string SimplificationWarning(const SimplificationOutcome& outcome) {
    if (!outcome.simplified)
        return "";
    const MeshTally& before = outcome.before;
    const MeshTally& after = outcome.after;
    const std::string meshes = std::to_string(after.meshes) + (after.meshes == 1 ? " mesh" : " meshes");
    char deviation[32];
    std::snprintf(deviation, sizeof deviation, "%.2g%%", 100 * outcome.largestDeviation);
    const std::string largest = std::string("; largest deviation ") + deviation + " of the model's size";
    const std::string simplified = "simplified " + std::to_string(before.triangles) + " triangles to " +
                                   std::to_string(after.triangles) + " in " + meshes;
    if (outcome.Fits())
        return simplified + " to fit " + BudgetName(outcome.budget) + largest;
    const std::string past = std::to_string(after.vertices) + " vertices and " + std::to_string(after.triangles) +
                             " triangles are past " + BudgetName(outcome.budget);
    const std::string leftOut = after.vertices > kMaxVertices || after.triangles > kMaxTriangles
                                    ? ", and the objects past the file's " + std::to_string(kMaxTriangles) +
                                          " are left out"
                                    : "";
    if (after.triangles == before.triangles)
        return "cannot simplify the " + std::to_string(before.triangles) + " triangles in " + meshes + ": " + past +
               leftOut;
    return simplified + ", which cannot shrink further: " + past + leftOut + largest;
}
