// Vertex weights in the file's extension. Readers take a weight as its byte
// over 255 (assimp for every version of the records, Irrlicht for the first,
// which is the one written), and give the vertex's fourth joint what is left
// of the whole; so the bytes written add up to 255 exactly, and the fourth
// joint's part is the remainder.
#include "skeleton/vertex_weights.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <utility>

#include "model/file_rules.h"

namespace {

const int kMaxInfluences = 4;

bool Bindable(int joint) { return joint >= 0 && static_cast<std::size_t>(joint) < kBindableJoints; }

bool Weighs(float weight) { return std::isfinite(weight) && weight > 0.0f; }

struct Part {
    int joint;
    double weight;
    int byte = 0;
};

// The influences to weigh: the strongest first (weight 0 when it is unbound),
// then the others on distinct bindable joints, each joint's weights added up.
int Gather(const JointWeight* influences, std::size_t count, Part (&parts)[kMaxInfluences]) {
    const bool strongestBound = Bindable(influences[0].joint);
    parts[0] = Part{strongestBound ? influences[0].joint : -1,
                    strongestBound && Weighs(influences[0].weight) ? influences[0].weight : 0.0};
    int used = 1;
    for (std::size_t i = 1; i < count; ++i) {
        if (!Bindable(influences[i].joint) || !Weighs(influences[i].weight))
            continue;
        Part* same = std::find_if(parts, parts + used, [&](const Part& p) { return p.joint == influences[i].joint; });
        if (same != parts + used)
            same->weight += influences[i].weight;
        else if (used < kMaxInfluences)
            parts[used++] = Part{influences[i].joint, influences[i].weight};
    }
    return used;
}

// Parts of 255 in proportion to the weights, adding up to 255: each gets the
// whole bytes of its share, and the bytes left over (fewer than there are
// parts) go one each to the largest remainders, the earlier part first on a
// tie. Ranked without branches: which remainder is larger is a coin toss to
// the processor.
void Apportion(Part* parts, int used, double total) {
    double remainder[kMaxInfluences] = {};
    int given = 0;
    for (int i = 0; i < used; ++i) {
        const double share = 255.0 * parts[i].weight / total;
        parts[i].byte = static_cast<int>(share); // share >= 0: the cast is the floor
        remainder[i] = share - parts[i].byte;
        given += parts[i].byte;
    }
    const int leftOver = 255 - given;
    for (int i = 0; i < used; ++i) {
        int rank = 0;
        for (int j = 0; j < used; ++j)
            rank += (remainder[j] > remainder[i]) | ((remainder[j] == remainder[i]) & (j < i));
        parts[i].byte += rank < leftOver;
    }
}

// QuantiseWeights into a record that holds no weights yet. Written in place:
// a six-byte record built on the stack and handed back in a register is
// read back before its byte stores have landed.
void Quantise(const JointWeight* influences, std::size_t count, ExportVertexWeights& record) {
    if (count == 0)
        return;
    Part parts[kMaxInfluences];
    const int used = Gather(influences, count, parts);
    double total = 0.0;
    for (int i = 0; i < used; ++i)
        total += parts[i].weight;
    if (!(total > 0.0)) {
        // Nothing to weigh: a bound vertex follows its joint wholly.
        record.weights[0] = parts[0].joint >= 0 ? 255 : 0;
        return;
    }
    Apportion(parts, used, total);
    // The others strongest first, equal parts in their order, those whose
    // part came out 0 left out. An insertion sort of at most three: a
    // library stable sort asks the heap for scratch space on every vertex.
    for (int i = 2; i < used; ++i)
        for (int j = i; j > 1 && parts[j - 1].byte < parts[j].byte; --j)
            std::swap(parts[j - 1], parts[j]);
    record.weights[0] = static_cast<std::uint8_t>(parts[0].byte);
    int sum = parts[0].byte;
    for (int i = 1; i < used && parts[i].byte > 0; ++i) {
        record.boneIds[i - 1] = static_cast<std::int8_t>(parts[i].joint);
        if (i < 3) {
            record.weights[i] = static_cast<std::uint8_t>(parts[i].byte);
            sum += parts[i].byte;
        } else {
            sum += parts[i].byte; // the fourth's part: what is left of 255
        }
    }
    assert(sum == 255);
    (void)sum;
}

} // namespace

ExportVertexWeights QuantiseWeights(const JointWeight* influences, std::size_t count) {
    ExportVertexWeights record;
    Quantise(influences, count, record);
    return record;
}

std::vector<ExportVertexWeights> WeighVertices(const ExportModel& model, JointLookup& lookup) {
    // Each entry of the influence bone names is resolved once.
    std::vector<int> jointOfEntry(model.influenceBoneNames.size(), -2);
    auto jointOf = [&](std::uint32_t entry) {
        if (entry == kNoInfluence || entry >= jointOfEntry.size())
            return -1;
        int& joint = jointOfEntry[entry];
        if (joint == -2) {
            const std::size_t found = lookup.JointOf(model.influenceBoneNames[entry].name);
            joint = found == kNoJointIndex || found > static_cast<std::size_t>(kMaxFileCount) ? -1 : static_cast<int>(found);
        }
        return joint;
    };

    std::vector<ExportVertexWeights> records(model.vertices.size());
    for (std::size_t v = 0; v < model.vertices.size(); ++v) {
        const std::uint8_t boneId = model.vertices[v].boneId;
        static const VertexInfluences kNone;
        const VertexInfluences& influences = v < model.vertexInfluences.size() ? model.vertexInfluences[v] : kNone;
        const JointWeight weights[kMaxInfluences] = {
            {boneId == 255 ? -1 : boneId, influences.weights[0]},
            {jointOf(influences.bones[0]), influences.weights[1]},
            {jointOf(influences.bones[1]), influences.weights[2]},
            {jointOf(influences.bones[2]), influences.weights[3]},
        };
        Quantise(weights, kMaxInfluences, records[v]);
    }
    return records;
}
