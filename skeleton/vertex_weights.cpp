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

#include "model/file_rules.h"

namespace {

const int kMaxInfluences = 4;

bool Bindable(int joint) { return joint >= 0 && static_cast<std::size_t>(joint) < kBindableJoints; }

bool Weighs(float weight) { return std::isfinite(weight) && weight > 0.0f; }

// An influence past the strongest into its slot: its joint and weight when
// it counts, none and nothing when it does not.
void Take(const JointWeight& influence, int& joint, double& weight) {
    const bool counts = Bindable(influence.joint) && Weighs(influence.weight);
    joint = counts ? influence.joint : -1;
    weight = counts ? influence.weight : 0.0;
}

// A later slot (i) on the joint of an earlier one (k) adds its weight there
// and weighs nothing itself. Adding 0 changes no bit of a weight.
void Merge(int& jointK, double& weightK, int& jointI, double& weightI) {
    const bool same = jointI >= 0 && jointK == jointI;
    weightK += same ? weightI : 0.0;
    jointI = same ? -1 : jointI;
    weightI = same ? 0.0 : weightI;
}

// Neighbours in order of their parts, the larger first; equal parts keep
// their order.
void Order(int& partA, int& jointA, int& partB, int& jointB) {
    const bool exchange = partA < partB;
    const int a = partA, b = partB, ja = jointA, jb = jointB;
    partA = exchange ? b : a;
    partB = exchange ? a : b;
    jointA = exchange ? jb : ja;
    jointB = exchange ? ja : jb;
}

// Four influences into a record that holds no weights yet. Each keeps a slot
// of its own, in order: a slot that weighs nothing gets no byte and is left
// out, as if the others had moved up, and the weights are added in the same
// order either way. Every value stays in a register: a weight stored and
// read back as part of a pair waits for its store to land.
//
// Parts of 255 in proportion to the weights, adding up to 255: each gets
// the whole bytes of its share, and the bytes left over (fewer than there
// are parts that weigh) go one each to the largest remainders, the earlier
// part first on a tie; a part that weighs nothing has no remainder and
// never gets one.
void Quantise(const JointWeight (&influences)[kMaxInfluences], ExportVertexWeights& record) {
    int j0 = influences[0].joint, j1 = influences[1].joint, j2 = influences[2].joint, j3 = influences[3].joint;
    double w0 = influences[0].weight, w1 = influences[1].weight, w2 = influences[2].weight,
           w3 = influences[3].weight;
    // The usual vertex of four bones: each counts, on a joint of its own.
    const bool distinct = j1 != j0 && j2 != j0 && j2 != j1 && j3 != j0 && j3 != j1 && j3 != j2;
    if (!(distinct && Bindable(j0) && Bindable(j1) && Bindable(j2) && Bindable(j3) && Weighs(influences[0].weight) &&
          Weighs(influences[1].weight) && Weighs(influences[2].weight) && Weighs(influences[3].weight))) {
        const bool strongestBound = Bindable(j0);
        j0 = strongestBound ? j0 : -1;
        w0 = strongestBound && Weighs(influences[0].weight) ? w0 : 0.0;
        Take(influences[1], j1, w1);
        Merge(j0, w0, j1, w1);
        Take(influences[2], j2, w2);
        Merge(j0, w0, j2, w2);
        Merge(j1, w1, j2, w2);
        Take(influences[3], j3, w3);
        Merge(j0, w0, j3, w3);
        Merge(j1, w1, j3, w3);
        Merge(j2, w2, j3, w3);
    }
    const double total = w0 + w1 + w2 + w3;
    if (!(total > 0.0)) {
        // Nothing to weigh: a bound vertex follows its joint wholly.
        record.weights[0] = j0 >= 0 ? 255 : 0;
        return;
    }

    const double s0 = 255.0 * w0 / total, s1 = 255.0 * w1 / total, s2 = 255.0 * w2 / total,
                 s3 = 255.0 * w3 / total;
    // Shares are not negative: the casts are floors.
    int p0 = static_cast<int>(s0), p1 = static_cast<int>(s1), p2 = static_cast<int>(s2), p3 = static_cast<int>(s3);
    const double r0 = s0 - p0, r1 = s1 - p1, r2 = s2 - p2, r3 = s3 - p3;
    const int leftOver = 255 - (p0 + p1 + p2 + p3);
    // A part's rank: the remainders larger than its own, and the equal ones
    // of earlier parts. Which is larger is a coin toss to the processor, so
    // no branch asks it.
    const int above01 = r1 > r0, above02 = r2 > r0, above03 = r3 > r0, above12 = r2 > r1, above13 = r3 > r1,
              above23 = r3 > r2;
    p0 += above01 + above02 + above03 < leftOver;
    p1 += (1 - above01) + above12 + above13 < leftOver;
    p2 += (1 - above02) + (1 - above12) + above23 < leftOver;
    p3 += (1 - above03) + (1 - above13) + (1 - above23) < leftOver;

    // The others strongest first (a stable sort of three), those whose part
    // came out 0 left out; the fourth's part is what is left of 255.
    Order(p1, j1, p2, j2);
    Order(p2, j2, p3, j3);
    Order(p1, j1, p2, j2);
    assert(p0 + p1 + p2 + p3 == 255);
    record.weights[0] = static_cast<std::uint8_t>(p0);
    if (p1 > 0) {
        record.boneIds[0] = static_cast<std::int8_t>(j1);
        record.weights[1] = static_cast<std::uint8_t>(p1);
    }
    if (p2 > 0) {
        record.boneIds[1] = static_cast<std::int8_t>(j2);
        record.weights[2] = static_cast<std::uint8_t>(p2);
    }
    if (p3 > 0)
        record.boneIds[2] = static_cast<std::int8_t>(j3);
}

} // namespace

ExportVertexWeights QuantiseWeights(const JointWeight* influences, std::size_t count) {
    ExportVertexWeights record;
    if (count == 0)
        return record;
    JointWeight four[kMaxInfluences] = {{-1, 0.0f}, {-1, 0.0f}, {-1, 0.0f}, {-1, 0.0f}};
    std::copy(influences, influences + std::min<std::size_t>(count, kMaxInfluences), four);
    Quantise(four, record);
    return record;
}

std::vector<ExportVertexWeights> WeighVertices(const ExportModel& model, JointLookup& lookup) {
    // Each entry of the influence bone names is resolved once; kNoInfluence
    // lies past them all.
    std::vector<int> jointOfEntry;
    jointOfEntry.reserve(model.influenceBoneNames.size());
    for (const VertexBoneName& name : model.influenceBoneNames) {
        const std::size_t found = lookup.JointOf(name.name);
        jointOfEntry.push_back(found == kNoJointIndex || found > static_cast<std::size_t>(kMaxFileCount)
                                   ? -1
                                   : static_cast<int>(found));
    }
    auto jointOf = [&](std::uint32_t entry) { return entry < jointOfEntry.size() ? jointOfEntry[entry] : -1; };

    std::vector<ExportVertexWeights> records(model.vertices.size());
    static const VertexInfluences kNone;
    for (std::size_t v = 0; v < records.size(); ++v) {
        const std::uint8_t boneId = model.vertices[v].boneId;
        const VertexInfluences& influences = v < model.vertexInfluences.size() ? model.vertexInfluences[v] : kNone;
        const JointWeight weights[kMaxInfluences] = {
            {boneId == 255 ? -1 : boneId, influences.weights[0]},
            {jointOf(influences.bones[0]), influences.weights[1]},
            {jointOf(influences.bones[1]), influences.weights[2]},
            {jointOf(influences.bones[2]), influences.weights[3]},
        };
        Quantise(weights, records[v]);
    }
    return records;
}
