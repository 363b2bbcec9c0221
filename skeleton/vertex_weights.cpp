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
// then the others on distinct bindable joints, each joint's weights added up;
// the parts past those weigh nothing, so that what follows runs over all
// four (unrolled) and gives them no byte.
void Gather(const JointWeight* influences, std::size_t count, Part (&parts)[kMaxInfluences]) {
    const bool strongestBound = Bindable(influences[0].joint);
    parts[0] = Part{strongestBound ? influences[0].joint : -1,
                    strongestBound && Weighs(influences[0].weight) ? influences[0].weight : 0.0};
    for (int i = 1; i < kMaxInfluences; ++i)
        parts[i] = Part{-1, 0.0};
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
}

// Parts of 255 in proportion to the weights, adding up to 255: each gets the
// whole bytes of its share, and the bytes left over (fewer than there are
// parts) go one each to the largest remainders, the earlier part first on a
// tie. Ranked without branches: which remainder is larger is a coin toss to
// the processor.
void Apportion(Part (&parts)[kMaxInfluences], double total) {
    double remainder[kMaxInfluences];
    int given = 0;
    for (int i = 0; i < kMaxInfluences; ++i) {
        const double share = 255.0 * parts[i].weight / total;
        parts[i].byte = static_cast<int>(share); // share >= 0: the cast is the floor
        remainder[i] = share - parts[i].byte;
        given += parts[i].byte;
    }
    // Fewer bytes are left over than there are parts that weigh, and a part
    // that weighs nothing ranks after those, so it never gets one.
    const int leftOver = 255 - given;
    for (int i = 0; i < kMaxInfluences; ++i) {
        int rank = 0;
        for (int j = 0; j < kMaxInfluences; ++j)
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
    Gather(influences, count, parts);
    double total = 0.0;
    for (const Part& part : parts)
        total += part.weight;
    if (!(total > 0.0)) {
        // Nothing to weigh: a bound vertex follows its joint wholly.
        record.weights[0] = parts[0].joint >= 0 ? 255 : 0;
        return;
    }
    Apportion(parts, total);
    // The others strongest first, equal parts in their order (three
    // exchanges of neighbours: a stable sort of three), then those whose
    // part came out 0 left out.
    const auto order = [&](int a) {
        if (parts[a].byte < parts[a + 1].byte)
            std::swap(parts[a], parts[a + 1]);
    };
    order(1);
    order(2);
    order(1);
    record.weights[0] = static_cast<std::uint8_t>(parts[0].byte);
    int sum = parts[0].byte;
    for (int i = 1; i < kMaxInfluences && parts[i].byte > 0; ++i) {
        record.boneIds[i - 1] = static_cast<std::int8_t>(parts[i].joint);
        if (i < 3)
            record.weights[i] = static_cast<std::uint8_t>(parts[i].byte);
        sum += parts[i].byte; // the fourth's part is what is left of 255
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
