// The strongest bones of a vertex, as the skin bindings rank them.
#pragma once

#include <cstddef>
#include <vector>

// A bone a vertex follows (the modifier's bone index, or its node) and its
// weight as the modifier gives it: not normalised, maybe not even positive.
template <class Bone>
struct BoneWeight {
    Bone bone;
    float weight;
};

template <class Bone>
bool AllNumbers(const std::vector<BoneWeight<Bone>>& candidates) {
    for (const BoneWeight<Bone>& candidate : candidates)
        if (candidate.weight != candidate.weight)
            return false;
    return true;
}

// The count strongest of the candidates, strongest first, into strongest
// (emptied first; the candidates are reordered or emptied). Each is the first of the
// highest weights left, as one pass of "the first, or one heavier than the
// best so far" finds it: so the strongest is the bone a vertex bound to a
// single joint follows, and equal weights keep their order. Callers reuse
// both lists from vertex to vertex, so nothing is allocated per vertex.
template <class Bone>
void StrongestBones(std::vector<BoneWeight<Bone>>& candidates, std::size_t count,
                    std::vector<BoneWeight<Bone>>& strongest) {
    strongest.clear();
    // The usual vertex has no more bones than are asked for, and numbers for
    // weights: then the passes come to a stable sort, heaviest first.
    if (candidates.size() <= count && AllNumbers(candidates)) {
        // Field by field: a candidate stored field by field just before and
        // read back whole waits for both halves to land.
        for (const BoneWeight<Bone>& candidate : candidates) {
            const Bone bone = candidate.bone;
            const float weight = candidate.weight;
            std::size_t at = strongest.size();
            strongest.emplace_back();
            for (; at > 0 && strongest[at - 1].weight < weight; --at)
                strongest[at] = strongest[at - 1];
            strongest[at].bone = bone;
            strongest[at].weight = weight;
        }
        candidates.clear();
        return;
    }
    while (strongest.size() < count && !candidates.empty()) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < candidates.size(); ++i) {
            if (candidates[i].weight > candidates[best].weight)
                best = i;
        }
        strongest.push_back(candidates[best]);
        // The rest keep their order, so later ties still go to the earlier.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
    }
}
