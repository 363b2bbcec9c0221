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
#include "import/fitting/worker_threads.h"
#include "model/file_rules.h"

namespace {

// A mesh a shared run takes away whole keeps at least this many triangles
// (or all it has), so that every object stays in the file.
const std::size_t kFewestTriangles = 4;

// The search aims at this share of the budget (in 1/1000) and stops once a
// run fits and fills kCloseEnough of it, or after kMostRuns runs.
const std::size_t kAim = 999;
const std::size_t kCloseEnough = 995;
const int kMostRuns = 16;

// The first run keeps this share (in 1/100) of each mesh's part of the
// target: the later runs of most meshes then go on from its triangles.
const std::size_t kFirstRunShare = 115;

// One simplification of every mesh and how the exporter will count it.
struct Run {
    std::vector<std::vector<InputTriangle>> triangles; // per budget mesh, into the seam input's vertices
    std::vector<bool> changed;                         // per budget mesh: fewer triangles than the source
    MeshTally tally;
    std::size_t Largest() const { return std::max(tally.vertices, tally.triangles); }
};

// Mesh m's triangles of a simplifier input (SimplifierInput or WeldedInput),
// numbering its vertices from 0.
template <class Input>
std::vector<unsigned int> LocalIndices(const Input& input, std::size_t m) {
    std::vector<unsigned int> local(input.indices.begin() + static_cast<std::ptrdiff_t>(input.firstIndex[m]),
                                    input.indices.begin() + static_cast<std::ptrdiff_t>(input.firstIndex[m + 1]));
    for (unsigned int& v : local)
        v -= static_cast<unsigned int>(input.firstVertex[m]);
    return local;
}

// Mesh m alone, simplified as far as it goes down to kFewestTriangles, or
// whole when that takes it all away; as the input's local indices.
template <class Input>
std::vector<unsigned int> KeepSome(const Input& input, std::size_t m) {
    std::vector<unsigned int> local = LocalIndices(input, m);
    const float* positions = input.positions.data() + 3 * input.firstVertex[m];
    const std::size_t vertices = input.firstVertex[m + 1] - input.firstVertex[m];
    std::vector<unsigned int> kept(local.size());
    const std::size_t target = 3 * std::min(kFewestTriangles, local.size() / 3);
    const std::size_t count = meshopt_simplify(kept.data(), local.data(), local.size(), positions, vertices,
                                               3 * sizeof(float), target, FLT_MAX, 0, nullptr);
    if (count == 0)
        return local;
    kept.resize(count);
    return kept;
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

// Budget mesh m's share of a run's count as the exporter will make it.
MeshTally MeshCount(const ImportedScene& scene, const BudgetMesh& mesh, const SimplifierInput& input,
                    const std::vector<InputTriangle>& triangles, bool changed) {
    MeshTally tally;
    if (triangles.empty())
        return tally; // left out
    const std::size_t source = scene.meshes[mesh.mesh].triangles.size();
    tally.meshes = mesh.uses;
    tally.triangles = mesh.uses * (changed ? triangles.size() : source);
    tally.vertices =
        mesh.uses * (changed ? FileVerticesUsed(mesh, SourceTriangles(input, triangles)) : mesh.fileVertices);
    return tally;
}

void Add(MeshTally& to, const MeshTally& tally) {
    to.meshes += tally.meshes;
    to.triangles += tally.triangles;
    to.vertices += tally.vertices;
}

// Fills the run's changes and its count as the exporter will make it.
void Count(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes, const SimplifierInput& input, Run& run) {
    run.changed.assign(meshes.size(), false);
    run.tally = MeshTally{};
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        run.changed[m] = run.triangles[m].size() < scene.meshes[meshes[m].mesh].triangles.size();
        Add(run.tally, MeshCount(scene, meshes[m], input, run.triangles[m], run.changed[m]));
    }
}

// What is fixed of a simplifier input (SimplifierInput or WeldedInput) for
// its runs mesh by mesh: each mesh's triangles and the scale of its error.
// Each run holds a mesh to its share of a total and to an error no larger
// than a bound in the source's units: shares follow the error each mesh
// reached in a first run at the same share of every mesh, so that every
// mesh loses triangles as far as its share of the model's detail allows,
// as one run over all of them would, while each mesh runs on a thread of
// its own.
struct MeshRuns {
    std::vector<std::size_t> own; // triangles per mesh
    std::vector<double> scale;    // the simplifier's unit of error per mesh, in the source's units
    std::vector<double> detail;   // per mesh: its share is detail[m] / detailSum of a total
    double detailSum = 0;
    // Per mesh, the first run's triangles as local indices: a later run to
    // no more triangles goes on from them instead of from the whole mesh.
    std::vector<std::vector<unsigned int>> first;
};

template <class Input>
MeshRuns MeshRunsOf(const Input& input) {
    MeshRuns runs;
    const std::size_t meshes = input.firstVertex.size() - 1;
    for (std::size_t m = 0; m < meshes; ++m) {
        runs.own.push_back((input.firstIndex[m + 1] - input.firstIndex[m]) / 3);
        const std::size_t vertices = input.firstVertex[m + 1] - input.firstVertex[m];
        runs.scale.push_back(
            vertices == 0 ? 1.0
                          : static_cast<double>(meshopt_simplifyScale(input.positions.data() + 3 * input.firstVertex[m],
                                                                      vertices, 3 * sizeof(float))));
    }
    return runs;
}

// Mesh m of the input simplified down to targetTriangles, its error held to
// largestError (source units); as local indices. *reached: the error the
// simplifier reached, in source units. A mesh taken away whole keeps a few
// triangles of its own run, or all of them.
template <class Input>
std::vector<unsigned int> MeshRun(const Input& input, const MeshRuns& runs, std::size_t m, std::size_t targetTriangles,
                                  double largestError, double* reached) {
    const bool further = m < runs.first.size() && targetTriangles <= runs.first[m].size() / 3;
    std::vector<unsigned int> local = further ? runs.first[m] : LocalIndices(input, m);
    if (targetTriangles >= local.size() / 3) {
        *reached = 0;
        return local;
    }
    const float bound =
        largestError >= static_cast<double>(FLT_MAX) ? FLT_MAX : static_cast<float>(largestError / runs.scale[m]);
    std::vector<unsigned int> kept(local.size());
    float error = 0;
    const std::size_t count = meshopt_simplify(
        kept.data(), local.data(), local.size(), input.positions.data() + 3 * input.firstVertex[m],
        input.firstVertex[m + 1] - input.firstVertex[m], 3 * sizeof(float), 3 * targetTriangles, bound, 0, &error);
    *reached = static_cast<double>(error) * runs.scale[m];
    if (count == 0)
        return KeepSome(input, m);
    kept.resize(count);
    return kept;
}

// The first run, every mesh at the same share of total triangles: the error
// each reaches says how much detail its share holds (the count a surface
// keeps goes nearly as the inverse of the error allowed).
template <class Input>
void FindDetail(const Input& input, MeshRuns& runs, std::size_t total, std::size_t target, unsigned workers) {
    const std::size_t meshes = runs.own.size();
    runs.detail.assign(meshes, 0.0);
    std::vector<std::vector<unsigned int>> first(meshes);
    ForEachItem(meshes, workers, [&](std::size_t m) {
        const std::size_t share =
            std::min(runs.own[m], runs.own[m] * target * kFirstRunShare / (100 * std::max<std::size_t>(total, 1)));
        double reached = 0;
        first[m] = MeshRun(input, runs, m, share, FLT_MAX, &reached);
        const std::size_t kept = first[m].size() / 3;
        runs.detail[m] = static_cast<double>(kept) * reached;
    });
    runs.first = std::move(first);
    runs.detailSum = 0;
    for (double d : runs.detail)
        runs.detailSum += d;
}

// Each mesh's share of target triangles, as its detail's share, and never
// more than it has: what a mesh cannot take goes to the others, and meshes
// without detail (flat, or lost nothing) get only what the others cannot
// take, by their sizes. Rounded on the running sum, so that the shares add
// up to the target and one more triangle changes about one mesh's share.
std::vector<std::size_t> Shares(const MeshRuns& runs, std::size_t target) {
    const std::size_t meshes = runs.own.size();
    std::vector<std::size_t> shares(meshes, 0);
    std::vector<bool> full(meshes, false);
    std::size_t left = target;
    for (bool more = true; more;) {
        double detail = 0, size = 0;
        for (std::size_t m = 0; m < meshes; ++m) {
            if (!full[m]) {
                detail += runs.detail[m];
                size += static_cast<double>(runs.own[m]);
            }
        }
        const bool bySize = detail <= 0;
        const double sum = bySize ? size : detail;
        if (sum <= 0)
            break;
        double before = 0;
        std::size_t given = 0;
        for (std::size_t m = 0; m < meshes; ++m) {
            if (full[m])
                continue;
            before += bySize ? static_cast<double>(runs.own[m]) : runs.detail[m];
            const std::size_t upTo =
                std::min(left, static_cast<std::size_t>(static_cast<double>(left) * (before / sum)));
            shares[m] = upTo - std::min(upTo, given);
            given = std::max(given, upTo);
        }
        more = false;
        for (std::size_t m = 0; m < meshes; ++m) {
            if (!full[m] && shares[m] >= runs.own[m]) {
                full[m] = true;
                shares[m] = runs.own[m];
                left -= std::min(left, runs.own[m]);
                more = true;
            }
        }
    }
    return shares;
}

// The error bound that keeps a mesh whose share holds little detail from
// losing more surface than the others: twice the error all would share if
// every count went as the inverse of the error.
double ErrorBound(const MeshRuns& runs, std::size_t target) {
    return target == 0 || runs.detailSum <= 0 ? static_cast<double>(FLT_MAX)
                                              : 2 * runs.detailSum / static_cast<double>(target);
}

// Each mesh's triangles made by make(m, triangles) on the workers and
// counted there, with the run's changes and its count as the exporter will
// make it.
template <class Make>
Run RunOnWorkers(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes, const SimplifierInput& input,
                 unsigned workers, Make make) {
    Run run;
    run.triangles.resize(meshes.size());
    run.changed.assign(meshes.size(), false);
    std::vector<MeshTally> tallies(meshes.size());
    ForEachItem(meshes.size(), workers, [&](std::size_t m) {
        make(m, run.triangles[m]);
        const bool changed = run.triangles[m].size() < scene.meshes[meshes[m].mesh].triangles.size();
        tallies[m] = MeshCount(scene, meshes[m], input, run.triangles[m], changed);
    });
    // Set here: the bits of a vector<bool> are no thread's own.
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        run.changed[m] = run.triangles[m].size() < scene.meshes[meshes[m].mesh].triangles.size();
        Add(run.tally, tallies[m]);
    }
    return run;
}

// Seams and hard edges kept: every mesh its own run down to its share of
// target triangles.
Run InPlace(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes, const SimplifierInput& input,
            const MeshRuns& runs, std::size_t target, unsigned workers) {
    const double bound = ErrorBound(runs, target);
    const std::vector<std::size_t> shares = Shares(runs, target);
    return RunOnWorkers(scene, meshes, input, workers, [&](std::size_t m, std::vector<InputTriangle>& triangles) {
        double reached = 0;
        const std::vector<unsigned int> local = MeshRun(input, runs, m, shares[m], bound, &reached);
        const std::uint32_t base = static_cast<std::uint32_t>(input.firstVertex[m]);
        triangles.reserve(local.size() / 3);
        for (std::size_t i = 0; i + 2 < local.size(); i += 3)
            triangles.push_back({base + local[i], base + local[i + 1], base + local[i + 2]});
    });
}

// Mesh m's triangles of the welded input, as local indices, turned into the
// seam input's vertices.
void AddWelded(const WeldedInput& welded, std::size_t m, const std::vector<unsigned int>& local,
               std::vector<InputTriangle>& to) {
    const unsigned int base = static_cast<unsigned int>(welded.firstVertex[m]);
    for (std::size_t i = 0; i + 2 < local.size(); i += 3)
        to.push_back(CornersOf(welded, {base + local[i], base + local[i + 1], base + local[i + 2]}));
}

// Seams and hard edges given up: the same runs over the welded vertices.
Run AcrossSeams(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes, const SimplifierInput& input,
                const WeldedInput& welded, const MeshRuns& runs, std::size_t target, unsigned workers) {
    const double bound = ErrorBound(runs, target);
    const std::vector<std::size_t> shares = Shares(runs, target);
    return RunOnWorkers(scene, meshes, input, workers, [&](std::size_t m, std::vector<InputTriangle>& triangles) {
        double reached = 0;
        AddWelded(welded, m, MeshRun(welded, runs, m, shares[m], bound, &reached), triangles);
    });
}

// The surface given up: meshoptimizer's clustering, mesh by mesh (a cluster
// may span meshes), each down to its share of targetTriangles and to one
// triangle at least.
std::vector<std::vector<InputTriangle>> Sloppy(const WeldedInput& welded, std::size_t meshes,
                                               std::size_t targetTriangles, unsigned workers) {
    const std::size_t total = welded.indices.size() / 3;
    std::vector<std::vector<InputTriangle>> triangles(meshes);
    ForEachItem(meshes, workers, [&](std::size_t m) {
        const std::vector<unsigned int> local = LocalIndices(welded, m);
        const std::size_t own = local.size() / 3;
        if (own == 0)
            return;
        const std::size_t target = std::max<std::size_t>(
            1, static_cast<std::size_t>(static_cast<double>(own) * static_cast<double>(targetTriangles) /
                                        static_cast<double>(total)));
        std::vector<unsigned int> kept(local.size());
        const std::size_t count = target >= own
                                      ? 0
                                      : meshopt_simplifySloppy(kept.data(), local.data(), local.size(),
                                                               welded.positions.data() + 3 * welded.firstVertex[m],
                                                               welded.firstVertex[m + 1] - welded.firstVertex[m],
                                                               3 * sizeof(float), 3 * target, FLT_MAX, nullptr);
        kept.resize(count);
        if (target >= own)
            kept = local;
        else if (count == 0)
            kept.assign(local.begin(), local.begin() + 3); // clustered away: one triangle stays
        AddWelded(welded, m, kept, triangles[m]);
    });
    return triangles;
}

// The better of two runs: one that fits over one that does not; of two that
// fit, the one closer to the budget; of two that do not, the smaller.
bool Better(const Run& a, const Run& b, std::size_t budget) {
    const bool aFits = a.Largest() <= budget, bFits = b.Largest() <= budget;
    if (aFits != bFits)
        return aFits;
    return aFits ? a.Largest() > b.Largest() : a.Largest() < b.Largest();
}

// Searches the target (triangles of the input, 0 for as few as the
// simplifier makes) whose run fits the budget most closely. The count
// follows the target almost in proportion, so each step aims by
// interpolation between the nearest run that fits and the nearest that does
// not, falling back to halving when one side keeps moving. The run at total
// is the input as it stands, largestAtTotal its count, past the budget.
std::size_t FirstTarget(std::size_t total, std::size_t largestAtTotal, std::size_t budget) {
    const double aim = static_cast<double>(budget) * kAim / 1000;
    return static_cast<std::size_t>(static_cast<double>(total) * aim / static_cast<double>(largestAtTotal));
}

template <class RunAt>
Run Search(RunAt runAt, std::size_t total, std::size_t largestAtTotal, std::size_t budget) {
    const double aim = static_cast<double>(budget) * kAim / 1000;
    std::size_t hi = total, lo = 0;
    double hiLargest = static_cast<double>(largestAtTotal), loLargest = 0;
    bool loKnown = false;
    int sameSide = 0; // > 0: the last steps moved hi; < 0: lo
    std::size_t target = FirstTarget(total, largestAtTotal, budget);
    Run best;
    bool any = false;
    for (int step = 0; step < kMostRuns; ++step) {
        Run run = runAt(target);
        const std::size_t largest = run.Largest();
        const bool fits = largest <= budget;
        if (!any || Better(run, best, budget)) {
            best = std::move(run);
            any = true;
        }
        if (fits && largest * 1000 >= budget * kCloseEnough)
            break;
        if (fits) {
            lo = target;
            loLargest = static_cast<double>(largest);
            loKnown = true;
            sameSide = std::min(sameSide, 0) - 1;
        } else {
            hi = target;
            hiLargest = static_cast<double>(largest);
            sameSide = std::max(sameSide, 0) + 1;
        }
        if (!loKnown) {
            if (target == 0)
                break;  // as small as it gets, and past the budget
            target = 0; // the floor: does the budget hold at all?
            continue;
        }
        if (hi <= lo + 1)
            break;
        const double span = static_cast<double>(hi - lo);
        double next = hiLargest > loLargest
                          ? static_cast<double>(lo) + (aim - loLargest) * span / (hiLargest - loLargest)
                          : static_cast<double>(lo + hi) / 2;
        if (sameSide >= 2 || sameSide <= -2)
            next = static_cast<double>(lo + hi) / 2;
        target = std::min(hi - 1, std::max(lo + 1, static_cast<std::size_t>(next)));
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
// triangles, in the source's world units. Meshes are measured on threads of
// their own, one thread each, so that the threads are never more than the
// workers; unless one mesh holds most of the removed vertices, whose points
// are then split over the workers mesh by mesh instead. The largest is the
// same either way.
double LargestDeviation(const SimplifierInput& input, const Run& run, unsigned workers) {
    std::vector<std::size_t> changed;
    std::vector<std::size_t> removedCount;
    std::size_t removedInAll = 0, mostInOne = 0;
    for (std::size_t m = 0; m < run.triangles.size(); ++m) {
        if (!run.changed[m])
            continue;
        changed.push_back(m);
        // About the removed vertices: a closed surface has half as many vertices as triangles.
        const std::size_t vertices = input.firstVertex[m + 1] - input.firstVertex[m];
        const std::size_t removed = vertices - std::min(vertices, run.triangles[m].size() / 2);
        removedCount.push_back(removed);
        removedInAll += removed;
        mostInOne = std::max(mostInOne, removed);
    }
    const bool perMesh = WorkersFor(changed.size(), workers) > 1 && 2 * mostInOne <= removedInAll;
    std::vector<double> largest(changed.size(), 0.0);
    ForEachItem(changed.size(), perMesh ? workers : 1, [&](std::size_t c) {
        const std::size_t m = changed[c];
        std::vector<bool> kept(input.firstVertex[m + 1] - input.firstVertex[m], false);
        for (const InputTriangle& triangle : run.triangles[m]) {
            for (std::uint32_t v : triangle)
                kept[v - input.firstVertex[m]] = true;
        }
        std::vector<std::uint32_t> removed;
        removed.reserve(removedCount[c]);
        for (std::size_t v = 0; v < kept.size(); ++v) {
            if (!kept[v])
                removed.push_back(static_cast<std::uint32_t>(input.firstVertex[m] + v));
        }
        largest[c] = LargestDistance(input.positions, removed, run.triangles[m], perMesh ? 1 : workers);
    });
    return largest.empty() ? 0.0 : *std::max_element(largest.begin(), largest.end());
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

// What is left when even clustering cannot reach the budget (more meshes,
// or uses of them, than it has room for a few triangles each): every mesh
// one triangle, then the last meshes left out until the count fits.
Run OneEach(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes, const SimplifierInput& input,
            const Run& from, std::size_t budget, std::size_t* leftOut) {
    Run run = from;
    for (std::vector<InputTriangle>& triangles : run.triangles) {
        if (triangles.size() > 1)
            triangles.resize(1);
    }
    Count(scene, meshes, input, run);
    for (std::size_t m = meshes.size(); m-- > 0 && run.Largest() > budget;) {
        if (run.triangles[m].empty())
            continue;
        run.triangles[m].clear();
        ++*leftOut;
        Count(scene, meshes, input, run);
    }
    return run;
}

} // namespace

SimplificationOutcome SimplifyToFit(ImportedScene& scene, std::size_t budget, bool simplify, unsigned workers) {
    SimplificationOutcome outcome;
    outcome.budget = std::min({budget, kMaxTriangles, kMaxVertices});
    const std::vector<BudgetMesh> meshes = ExportedMeshes(scene, workers);
    outcome.before = outcome.after = TallyOf(scene, meshes);
    outcome.pastBudget = !outcome.Fits();
    if (!outcome.pastBudget || !simplify)
        return outcome;

    // Each step gives up more than the one before, and runs only when that
    // one cannot reach the budget.
    const SimplifierInput input = MakeSimplifierInput(scene, meshes);
    const std::size_t largestBefore = std::max(outcome.before.vertices, outcome.before.triangles);
    auto counted = [&](std::vector<std::vector<InputTriangle>> triangles) {
        Run run;
        run.triangles = std::move(triangles);
        Count(scene, meshes, input, run);
        return run;
    };
    const std::size_t total = input.indices.size() / 3;
    MeshRuns runs = MeshRunsOf(input);
    FindDetail(input, runs, total, FirstTarget(total, largestBefore, outcome.budget), workers);
    Run run = Search([&](std::size_t target) { return InPlace(scene, meshes, input, runs, target, workers); }, total,
                     largestBefore, outcome.budget);
    if (run.Largest() > outcome.budget) {
        // The meshes that kept more than a few triangles as far as the
        // simplifier went are the ones their seams and hard edges hold back:
        // they give them up, from their source triangles on.
        std::vector<bool> weld(meshes.size());
        for (std::size_t m = 0; m < meshes.size(); ++m)
            weld[m] = run.triangles[m].size() > kFewestTriangles;
        outcome.acrossSeams = true;
        const WeldedInput welded = MakeWeldedInput(scene, meshes, input, weld);
        const std::size_t weldedTotal = welded.indices.size() / 3;
        MeshRuns weldedRuns = MeshRunsOf(welded);
        FindDetail(welded, weldedRuns, weldedTotal, FirstTarget(weldedTotal, largestBefore, outcome.budget), workers);
        run = Search(
            [&](std::size_t target) { return AcrossSeams(scene, meshes, input, welded, weldedRuns, target, workers); },
            weldedTotal, largestBefore, outcome.budget);
    }
    if (run.Largest() > outcome.budget) {
        outcome.clustered = true;
        const WeldedInput welded = MakeWeldedInput(scene, meshes, input, std::vector<bool>(meshes.size(), true));
        run = Search([&](std::size_t target) { return counted(Sloppy(welded, meshes.size(), target, workers)); },
                     welded.indices.size() / 3, largestBefore, outcome.budget);
    }
    if (run.Largest() > outcome.budget)
        run = OneEach(scene, meshes, input, run, outcome.budget, &outcome.meshesLeftOut);

    // Each budget mesh is a scene mesh of its own.
    ForEachItem(meshes.size(), workers, [&](std::size_t m) {
        if (run.changed[m]) {
            ImportedMesh& mesh = scene.meshes[meshes[m].mesh];
            mesh = Kept(mesh, SourceTriangles(input, run.triangles[m]));
        }
    });
    outcome.after = run.tally;
    outcome.simplified = true;
    const double diagonal = Diagonal(input.positions);
    outcome.largestDeviation = diagonal > 0 ? LargestDeviation(input, run, workers) / diagonal : 0;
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
    // Rounding in the last bits of a flat surface is no deviation.
    const double percent = outcome.largestDeviation < 1e-9 ? 0.0 : 100 * outcome.largestDeviation;
    std::snprintf(deviation, sizeof deviation, "%.2g%%", percent);
    std::string largest = std::string("; largest deviation ") + deviation + " of the model's size";
    if (outcome.acrossSeams)
        largest += "; texture coordinates may stretch across UV seams and hard edges";
    if (outcome.meshesLeftOut > 0)
        largest += "; " + std::to_string(outcome.meshesLeftOut) + (outcome.meshesLeftOut == 1 ? " mesh" : " meshes") +
                   " left out: the budget has no room for a triangle of each";
    const std::string simplified = "simplified " + std::to_string(before.triangles) + " triangles to " +
                                   std::to_string(after.triangles) + " in " + meshes;
    if (outcome.Fits())
        return simplified + " to fit " + BudgetName(outcome.budget) + largest;
    const std::string past = std::to_string(after.vertices) + " vertices and " + std::to_string(after.triangles) +
                             " triangles are past " + BudgetName(outcome.budget);
    return simplified + ", which cannot shrink further: " + past + largest;
}
