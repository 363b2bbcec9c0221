// The strongest bones of a vertex, as the skin bindings rank them.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

// A bone a vertex follows (the modifier's bone index, or its node) and its
// weight as the modifier gives it: not normalised, maybe not even positive.
template <class Bone>
struct BoneWeight {
    Bone bone;
    float weight;
};

// The most bones a vertex keeps: the file's extension names four.
const std::size_t kMaxStrongestBones = 4;

// A vertex's strongest bones, strongest first: a list of fixed room, so that
// finding them allocates nothing.
template <class Bone>
struct StrongestBoneList {
    BoneWeight<Bone> bones[kMaxStrongestBones];
    std::size_t size = 0;

    bool empty() const { return size == 0; }
    void clear() { size = 0; }
    void push_back(const BoneWeight<Bone>& bone) {
        assert(size < kMaxStrongestBones);
        bones[size++] = bone;
    }
    const BoneWeight<Bone>& operator[](std::size_t i) const { return bones[i]; }
};

// The count (at most four) strongest of the candidates, strongest first,
// into strongest (emptied first; the candidates are reordered or emptied).
// Each is the first of the highest weights left, as one pass of "the first,
// or one heavier than the best so far" finds it: so the strongest is the
// bone a vertex bound to a single joint follows, and equal weights keep
// their order. Callers reuse the candidates from vertex to vertex, so
// nothing is allocated per vertex.
template <class Bone>
void StrongestBones(std::vector<BoneWeight<Bone>>& candidates, std::size_t count, StrongestBoneList<Bone>& strongest) {
    assert(count <= kMaxStrongestBones);
    strongest.clear();
    // The usual vertex has no more bones than are asked for, and numbers for
    // weights: then the passes come to a stable sort, heaviest first. A
    // weight that is not a number, seen on the way, sends it the long way.
    if (candidates.size() <= count) {
        BoneWeight<Bone>* sorted = strongest.bones;
        std::size_t size = 0;
        bool numbers = true;
        for (const BoneWeight<Bone>& candidate : candidates) {
            // Field by field: a candidate stored field by field just before
            // and read back whole waits for both halves to land.
            const Bone bone = candidate.bone;
            const float weight = candidate.weight;
            numbers &= weight == weight;
            std::size_t at = size++;
            for (; at > 0 && sorted[at - 1].weight < weight; --at)
                sorted[at] = sorted[at - 1];
            sorted[at].bone = bone;
            sorted[at].weight = weight;
        }
        if (numbers) {
            strongest.size = size;
            candidates.clear();
            return;
        }
    }
    while (strongest.size < count && !candidates.empty()) {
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
