// Vertex weights in the file's extension. Readers take a weight as its byte
// over 255 (assimp for every version of the records, Irrlicht for the first,
// which is the one written), and give the vertex's fourth joint what is left
// of the whole; so the bytes written add up to 255 exactly, and the fourth
// joint's part is the remainder.
#include "skeleton/vertex_weights.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "model/file_rules.h"

namespace {

const int kMaxInfluences = 4;

bool Bindable(int joint) { return joint >= 0 && static_cast<std::size_t>(joint) < kBindableJoints; }

// A weight's bits less one, as an unsigned number: below kWeighsBelow for
// exactly the positive finite numbers (zero wraps around, a sign bit or a
// NaN lies beyond). One comparison, no branch.
std::uint32_t BitsLessOne(float weight) {
    std::uint32_t bits;
    std::memcpy(&bits, &weight, sizeof bits);
    return bits - 1u;
}
const std::uint32_t kWeighsBelow = 0x7f7fffffu;

bool Weighs(float weight) { return BitsLessOne(weight) < kWeighsBelow; }

// Whether all four joints are bindable. Or-ed together, their bits lie
// below the limit only if each does (and none is negative); the limit being
// a power of two, the converse holds too.
bool AllBindable(int j0, int j1, int j2, int j3) {
    static_assert((kBindableJoints & (kBindableJoints - 1)) == 0, "a power of two");
    return static_cast<std::uint32_t>(j0 | j1 | j2 | j3) < kBindableJoints;
}

// Whether all four weights weigh, tested at once: or-ed together, the bits
// lie below the bound only if each does. Weights of 2 and more can fail it
// where each weighs; such a vertex takes the longer way, which comes to the
// same.
bool AllWeigh(float w0, float w1, float w2, float w3) {
    return (BitsLessOne(w0) | BitsLessOne(w1) | BitsLessOne(w2) | BitsLessOne(w3)) < kWeighsBelow;
}

// An influence past the strongest into its slot: its joint and weight when
// it counts, none and nothing when it does not.
void Take(int influenceJoint, float influenceWeight, int& joint, double& weight) {
    const bool counts = Bindable(influenceJoint) && Weighs(influenceWeight);
    joint = counts ? influenceJoint : -1;
    weight = counts ? influenceWeight : 0.0;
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

// The parts that get one of the bytes left over, as bits (part k at bit
// k), by how many are left over (0 to 4) and by which remainders are larger
// than which (bit 0: r1 > r0, then r2 > r0, r3 > r0, r2 > r1, r3 > r1 and
// r3 > r2). A part's rank is the number of remainders larger than its own
// plus the equal ones of earlier parts; the parts ranked below the number
// left over get one each.
struct LeftOverBytes {
    std::uint8_t parts[5][64];

    constexpr LeftOverBytes() : parts{} {
        for (int left = 0; left <= 4; ++left)
            for (unsigned larger = 0; larger < 64; ++larger) {
                const int above[6] = {int(larger & 1u),      int(larger >> 1 & 1u), int(larger >> 2 & 1u),
                                      int(larger >> 3 & 1u), int(larger >> 4 & 1u), int(larger >> 5 & 1u)};
                const int rank[kMaxInfluences] = {above[0] + above[1] + above[2], (1 - above[0]) + above[3] + above[4],
                                                  (1 - above[1]) + (1 - above[3]) + above[5],
                                                  (1 - above[2]) + (1 - above[4]) + (1 - above[5])};
                unsigned given = 0;
                for (int k = 0; k < kMaxInfluences; ++k)
                    given |= unsigned(rank[k] < left) << k;
                parts[left][larger] = static_cast<std::uint8_t>(given);
            }
    }
};
constexpr LeftOverBytes kLeftOverBytes;

// The loop over every vertex wants Quantise inline, which the compilers'
// own judgement does not give a function of two callers that large.
#if defined(_MSC_VER)
#define MS3D_INLINE_ALWAYS __forceinline
#else
#define MS3D_INLINE_ALWAYS inline __attribute__((always_inline))
#endif

// Four influences (joint jk, weight fk, strongest first) into a record that
// holds no weights yet. Each keeps a slot of its own, in order: a slot that
// weighs nothing gets no byte and is left out, as if the others had moved
// up, and the weights are added in the same order either way. Every value
// is passed and kept in a register: a weight stored and read back as part
// of a pair waits for its store to land.
//
// Parts of 255 in proportion to the weights, adding up to 255: each gets
// the whole bytes of its share, and the bytes left over (fewer than there
// are parts that weigh) go one each to the largest remainders, the earlier
// part first on a tie; a part that weighs nothing has no remainder and
// never gets one.
//
// In two steps, so that a loop over many vertices can run each step over a
// block of them: the processor then overlaps the vertices' long chains of
// division and comparison. Shares: the joints and each share of 255 as a
// fraction, or nothing to weigh.
struct Shares {
    int joints[kMaxInfluences];
    double shares[kMaxInfluences];
    bool weighs;
};

MS3D_INLINE_ALWAYS void ShareOut(int j0, float f0, int j1, float f1, int j2, float f2, int j3, float f3, Shares& out) {
    double w0 = f0, w1 = f1, w2 = f2, w3 = f3;
    // The usual vertex of four bones: each counts, on a joint of its own.
    // Tested all at once, as one branch.
    const bool distinct = (j1 != j0) & (j2 != j0) & (j2 != j1) & (j3 != j0) & (j3 != j1) & (j3 != j2);
    const bool bindable = AllBindable(j0, j1, j2, j3), weigh = AllWeigh(f0, f1, f2, f3);
    if (!(distinct & bindable & weigh)) {
        const bool strongestBound = Bindable(j0);
        j0 = strongestBound ? j0 : -1;
        w0 = strongestBound && Weighs(f0) ? w0 : 0.0;
        Take(j1, f1, j1, w1);
        Merge(j0, w0, j1, w1);
        Take(j2, f2, j2, w2);
        Merge(j0, w0, j2, w2);
        Merge(j1, w1, j2, w2);
        Take(j3, f3, j3, w3);
        Merge(j0, w0, j3, w3);
        Merge(j1, w1, j3, w3);
        Merge(j2, w2, j3, w3);
    }
    const double total = w0 + w1 + w2 + w3;
    out.joints[0] = j0;
    out.joints[1] = j1;
    out.joints[2] = j2;
    out.joints[3] = j3;
    out.weighs = total > 0.0;
    // Each share divided on its own: one multiplication by 255 / total
    // would round some shares differently. (Nothing to weigh divides by 1.)
    const double by = out.weighs ? total : 1.0;
    const double w[kMaxInfluences] = {w0, w1, w2, w3};
    for (int k = 0; k < kMaxInfluences; ++k)
        out.shares[k] = 255.0 * w[k] / by;
}

MS3D_INLINE_ALWAYS void Quantise(const Shares& in, ExportVertexWeights& record) {
    int j0 = in.joints[0], j1 = in.joints[1], j2 = in.joints[2], j3 = in.joints[3];
    if (!in.weighs) {
        // Nothing to weigh: a bound vertex follows its joint wholly.
        record.weights[0] = j0 >= 0 ? 255 : 0;
        return;
    }
    int p[kMaxInfluences];
    double r[kMaxInfluences];
    for (int k = 0; k < kMaxInfluences; ++k) {
        const double share = in.shares[k];
        p[k] = static_cast<int>(share); // shares are not negative: the cast is a floor
        r[k] = share - p[k];
    }
    int p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
    const double r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3];
    const int leftOver = 255 - (p0 + p1 + p2 + p3);
    // Which remainders are larger than which, as six bits; which is larger
    // is a coin toss to the processor, so no branch asks it.
    const unsigned larger = unsigned(r1 > r0) | unsigned(r2 > r0) << 1 | unsigned(r3 > r0) << 2 |
                            unsigned(r2 > r1) << 3 | unsigned(r3 > r1) << 4 | unsigned(r3 > r2) << 5;
    const unsigned given = kLeftOverBytes.parts[leftOver < 0 ? 0 : leftOver > 4 ? 4 : leftOver][larger];
    p0 += static_cast<int>(given & 1u);
    p1 += static_cast<int>(given >> 1 & 1u);
    p2 += static_cast<int>(given >> 2 & 1u);
    p3 += static_cast<int>(given >> 3);

    // The others strongest first (a stable sort of three, seldom needed:
    // the influences come strongest first, so the parts mostly do too),
    // those whose part came out 0 left out; the fourth's part is what is
    // left of 255.
    if (p1 < p2 || p2 < p3) {
        Order(p1, j1, p2, j2);
        Order(p2, j2, p3, j3);
        Order(p1, j1, p2, j2);
    }
    assert(p0 + p1 + p2 + p3 == 255);
    record.weights[0] = static_cast<std::uint8_t>(p0);
    record.weights[1] = static_cast<std::uint8_t>(p1);
    record.weights[2] = static_cast<std::uint8_t>(p2);
    record.boneIds[0] = static_cast<std::int8_t>(p1 > 0 ? j1 : -1);
    record.boneIds[1] = static_cast<std::int8_t>(p2 > 0 ? j2 : -1);
    record.boneIds[2] = static_cast<std::int8_t>(p3 > 0 ? j3 : -1);
}

} // namespace

ExportVertexWeights QuantiseWeights(const JointWeight* influences, std::size_t count) {
    ExportVertexWeights record;
    if (count == 0)
        return record;
    JointWeight four[kMaxInfluences] = {{-1, 0.0f}, {-1, 0.0f}, {-1, 0.0f}, {-1, 0.0f}};
    std::copy(influences, influences + std::min<std::size_t>(count, kMaxInfluences), four);
    Shares shares;
    ShareOut(four[0].joint, four[0].weight, four[1].joint, four[1].weight, four[2].joint, four[2].weight, four[3].joint,
             four[3].weight, shares);
    Quantise(shares, record);
    return record;
}

std::vector<ExportVertexWeights> WeighVertices(const ExportModel& model, JointLookup& lookup) {
    // Each entry of the influence bone names is resolved once, its joint
    // kept one place on: the first place answers for kNoInfluence (which
    // wraps around to it), the last for entries past them all.
    const std::size_t entries = model.influenceBoneNames.size();
    std::vector<int> jointOfEntry(entries + 2, -1);
    for (std::size_t e = 0; e < entries; ++e) {
        const std::size_t found = lookup.JointOf(model.influenceBoneNames[e].name);
        if (found != kNoJointIndex && found <= static_cast<std::size_t>(kMaxFileCount))
            jointOfEntry[e + 1] = static_cast<int>(found);
    }
    const int* joints = jointOfEntry.data();
    const auto past = static_cast<std::uint32_t>(std::min<std::size_t>(entries + 1, kNoInfluence));
    auto jointOf = [joints, past](std::uint32_t entry) { return joints[std::min(entry + 1u, past)]; };

    // The lists' own pointers and sizes are read once: the records' byte
    // stores could otherwise be taken to change them.
    const std::size_t count = model.vertices.size();
    std::vector<ExportVertexWeights> records(count);
    const ExportVertex* vertices = model.vertices.data();
    const VertexInfluences* influences = model.vertexInfluences.data();
    const std::size_t influenced = std::min(count, model.vertexInfluences.size());
    ExportVertexWeights* record = records.data();
    static const VertexInfluences kNone;
    const std::size_t kBlock = 64;
    Shares block[kBlock];
    for (std::size_t from = 0; from < count; from += kBlock) {
        const std::size_t to = std::min(count, from + kBlock);
        for (std::size_t v = from; v < to; ++v) {
            const std::uint8_t boneId = vertices[v].boneId;
            const VertexInfluences& vertex = v < influenced ? influences[v] : kNone;
            ShareOut(boneId == 255 ? -1 : boneId, vertex.weights[0], jointOf(vertex.bones[0]), vertex.weights[1],
                     jointOf(vertex.bones[1]), vertex.weights[2], jointOf(vertex.bones[2]), vertex.weights[3],
                     block[v - from]);
        }
        for (std::size_t v = from; v < to; ++v)
            Quantise(block[v - from], record[v]);
    }
    return records;
}
