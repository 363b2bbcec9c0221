#include "import/skeleton/weight_fitting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

// Poses sampled per placed clip, its ends included, and in all: the fit's
// time grows with their number, whatever the number of clips.
const int kSamplesPerClip = 16;
const int kMostSamples = 64;
// The strongest bones of a vertex that the fit chooses its four among.
const std::size_t kCandidates = 6;

// Every node's world at each sampled pose.
std::vector<std::vector<Affine>> SampledWorlds(const SourcePose& pose, const std::vector<PlacedClip>& clips) {
    std::vector<std::vector<Affine>> worlds;
    const int count = clips.empty() ? 0 : static_cast<int>(clips.size());
    const int perClip = std::max(2, std::min(kSamplesPerClip, count ? kMostSamples / count : 0));
    for (const PlacedClip& clip : clips) {
        for (int s = 0; s < perClip; ++s)
            worlds.push_back(pose.World(clip.clip, clip.durationSeconds * s / (perClip - 1)));
    }
    return worlds;
}

// Where one vertex is at the sampled poses: places[s][k] where candidate
// bone k alone puts it at pose s, targets[s] where the source's blend does.
struct VertexSamples {
    std::vector<std::vector<Vec3d>> places;
    std::vector<Vec3d> targets;
};

// Solves the n x n system m x = r (n at most 3) by elimination with partial
// pivoting; false when singular.
bool Solve(double m[3][3], double r[3], int n, double x[3]) {
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int row = c + 1; row < n; ++row)
            if (std::fabs(m[row][c]) > std::fabs(m[pivot][c]))
                pivot = row;
        if (!(std::fabs(m[pivot][c]) > 1e-300))
            return false;
        std::swap(m[c], m[pivot]);
        std::swap(r[c], r[pivot]);
        for (int row = c + 1; row < n; ++row) {
            const double f = m[row][c] / m[c][c];
            for (int k = c; k < n; ++k)
                m[row][k] -= f * m[c][k];
            r[row] -= f * r[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        double sum = r[c];
        for (int k = c + 1; k < n; ++k)
            sum -= m[c][k] * x[k];
        x[c] = sum / m[c][c];
    }
    return true;
}

// The squared distance over every pose between the blend of the chosen
// bones with these weights and the source's blend.
double Residual(const VertexSamples& at, const std::vector<std::size_t>& chosen, const std::vector<double>& w) {
    double sum = 0;
    for (std::size_t s = 0; s < at.targets.size(); ++s) {
        for (int c = 0; c < 3; ++c) {
            double p = -at.targets[s][c];
            for (std::size_t i = 0; i < chosen.size(); ++i)
                p += w[i] * at.places[s][chosen[i]][c];
            sum += p * p;
        }
    }
    return sum;
}

// Weights of the chosen bones, summing to 1, closest to the source by least
// squares (the last one is 1 minus the others); a small pull towards start
// keeps the fit defined when the bones move alike. False when a weight
// falls outside 0..1.
bool FitChosen(const VertexSamples& at, const std::vector<std::size_t>& chosen, const std::vector<double>& start,
               std::vector<double>* weights) {
    const int n = static_cast<int>(chosen.size()) - 1;
    double m[3][3] = {}, r[3] = {}, x[3] = {};
    const std::size_t last = chosen.back();
    for (std::size_t s = 0; s < at.targets.size(); ++s) {
        for (int c = 0; c < 3; ++c) {
            const double b = at.targets[s][c] - at.places[s][last][c];
            for (int i = 0; i < n; ++i) {
                const double ai = at.places[s][chosen[static_cast<std::size_t>(i)]][c] - at.places[s][last][c];
                r[i] += ai * b;
                for (int j = 0; j < n; ++j)
                    m[i][j] += ai * (at.places[s][chosen[static_cast<std::size_t>(j)]][c] - at.places[s][last][c]);
            }
        }
    }
    double scale = 0;
    for (int i = 0; i < n; ++i)
        scale = std::max(scale, m[i][i]);
    for (int i = 0; i < n; ++i) {
        m[i][i] += 1e-6 * scale + 1e-300;
        r[i] += (1e-6 * scale + 1e-300) * start[static_cast<std::size_t>(i)];
    }
    if (n > 0 && !Solve(m, r, n, x))
        return false;
    weights->assign(chosen.size(), 0);
    double rest = 1;
    for (int i = 0; i < n; ++i) {
        (*weights)[static_cast<std::size_t>(i)] = x[i];
        rest -= x[i];
    }
    weights->back() = rest;
    return std::all_of(weights->begin(), weights->end(), [](double w) { return w >= 0 && w <= 1; });
}

// The best of: the four strongest scaled up to the whole, and every fit of
// one to four of the candidates.
std::vector<PlannedWeight> BestKept(const std::vector<PlannedWeight>& candidates, const VertexSamples& at) {
    std::vector<std::size_t> bestChosen;
    std::vector<double> best;
    double total = 0;
    for (std::size_t k = 0; k < kKeptInfluences; ++k) {
        bestChosen.push_back(k);
        best.push_back(candidates[k].weight);
        total += candidates[k].weight;
    }
    for (double& w : best)
        w = total > 0 ? w / total : w;
    double bestResidual = Residual(at, bestChosen, best);
    for (unsigned mask = 1; mask < (1u << candidates.size()); ++mask) {
        std::vector<std::size_t> chosen;
        std::vector<double> start;
        for (std::size_t k = 0; k < candidates.size(); ++k)
            if (mask & (1u << k)) {
                chosen.push_back(k);
                start.push_back(candidates[k].weight);
            }
        std::vector<double> weights;
        if (chosen.size() > kKeptInfluences || !FitChosen(at, chosen, start, &weights))
            continue;
        const double residual = Residual(at, chosen, weights);
        if (residual < bestResidual) {
            bestResidual = residual;
            bestChosen = chosen;
            best = weights;
        }
    }
    std::vector<PlannedWeight> kept;
    for (std::size_t i = 0; i < bestChosen.size(); ++i)
        kept.push_back({candidates[bestChosen[i]].bone, static_cast<float>(best[i])});
    return kept;
}

} // namespace

void FitKeptWeights(const ImportedScene& scene, const SourcePose& pose, const std::vector<PlacedClip>& clips,
                    std::vector<PlannedMesh>& meshes) {
    std::vector<std::vector<Affine>> worlds;
    bool sampled = false;
    for (PlannedMesh& planned : meshes) {
        const ImportedMesh& mesh = scene.meshes[planned.mesh];
        std::map<std::int32_t, Affine> meshToBone; // by node, the first skin bone naming it
        for (const ImportedSkinBone& bone : mesh.skin)
            meshToBone.emplace(bone.node, AffineFromRows(bone.meshToBone.data()));
        for (std::size_t v = 0; v < planned.weights.size(); ++v) {
            std::vector<PlannedWeight>& weights = planned.weights[v];
            if (weights.size() <= kKeptInfluences)
                continue;
            std::stable_sort(weights.begin(), weights.end(),
                             [](const PlannedWeight& a, const PlannedWeight& b) { return a.weight > b.weight; });
            if (!sampled) {
                worlds = SampledWorlds(pose, clips);
                sampled = true;
            }
            const Vec3d vertex{mesh.positions[v][0], mesh.positions[v][1], mesh.positions[v][2]};
            VertexSamples at;
            at.places.assign(worlds.size(), std::vector<Vec3d>(std::min(weights.size(), kCandidates)));
            at.targets.assign(worlds.size(), Vec3d{0, 0, 0});
            for (std::size_t s = 0; s < worlds.size(); ++s) {
                for (std::size_t k = 0; k < weights.size(); ++k) {
                    const auto offset = meshToBone.find(weights[k].bone);
                    const Affine toBone = offset == meshToBone.end() ? Affine{} : offset->second;
                    const Vec3d p = Apply(worlds[s][static_cast<std::size_t>(weights[k].bone)] * toBone, vertex);
                    for (int c = 0; c < 3; ++c)
                        at.targets[s][c] += weights[k].weight * p[c];
                    if (k < kCandidates)
                        at.places[s][k] = p;
                }
            }
            weights.resize(std::min(weights.size(), kCandidates));
            weights = BestKept(weights, at);
        }
    }
}
