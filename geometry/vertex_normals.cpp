// Per-corner vertex normals. Each corner gets the normalised sum of the face
// normals of the triangles that share its vertex and its smoothing byte
// (exact byte equality, not a shared bit), summed in increasing triangle
// order. Instead of scanning every triangle for every corner, one pass over
// the triangles adds each face normal into one running sum per (vertex,
// smoothing byte) met; every sum is then normalised once, and a second pass
// hands each corner the sum of its vertex and byte. Same contributing set,
// same order: bit-identical to the full scan, in time linear in the number
// of triangles even where thousands of them meet at one vertex. Every
// triangle names vertices of the model (mesh conversion sees to that).
#include "geometry/vertex_normals.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

Point3 PositionOf(const ExportVertex& v) { return Point3(v.position[0], v.position[1], v.position[2]); }

void SetCornerNormal(ExportTriangle& tri, int corner, const Point3& n) {
    tri.vertexNormals[corner][0] = n.x;
    tri.vertexNormals[corner][1] = n.y;
    tri.vertexNormals[corner][2] = n.z;
}

// The running sums, one per (vertex, smoothing byte) met. The first
// smoothing byte met at a vertex keeps its sum in the vertex's own record,
// so that the usual vertex, which meets only one, costs a single look at
// 16 bytes; any further ones are extra sums, chained from the vertex. A
// vertex meets at most 256.
class SmoothingSums {
public:
    explicit SmoothingSums(std::size_t vertexCount) : vertices(vertexCount), firstExtra(vertexCount, kNone) {}

    // The sum of vertex v and smoothing byte g, made (zero) when first asked
    // for.
    Point3& SumOf(std::uint16_t v, std::uint8_t g) {
        Sum& own = vertices[v];
        if (own.group == g && own.met)
            return own.sum;
        if (!own.met) {
            own.group = g;
            own.met = true;
            return own.sum;
        }
        for (std::uint32_t e = firstExtra[v]; e != kNone; e = extras[e].next)
            if (extras[e].sum.group == g)
                return extras[e].sum.sum;
        // Linked in first: the bytes met last are found first.
        extras.push_back(Extra{Sum{Point3(0, 0, 0), g, true, false}, firstExtra[v]});
        firstExtra[v] = static_cast<std::uint32_t>(extras.size() - 1);
        return extras.back().sum.sum;
    }

    // The direction of the sum of vertex v and smoothing byte g, which SumOf
    // made, once normalised; null when it has none.
    const Point3* DirectionOf(std::uint16_t v, std::uint8_t g) const {
        const Sum* sum = &vertices[v];
        if (sum->group != g) {
            std::uint32_t e = firstExtra[v];
            while (extras[e].sum.group != g)
                e = extras[e].next;
            sum = &extras[e].sum;
        }
        return sum->hasDirection ? &sum->sum : nullptr;
    }

    // Turns every sum into its unit direction. Contributions that cancel
    // (or a degenerate triangle alone) leave no direction: those sums are
    // marked so that their corners get their own face normal, not NaN.
    void Normalise() {
        for (Sum& sum : vertices)
            ToDirection(sum);
        for (Extra& extra : extras)
            ToDirection(extra.sum);
    }

private:
    static constexpr std::uint32_t kNone = 0xffffffffu;

    struct Sum {
        Point3 sum{0, 0, 0}; // once normalised, its direction
        std::uint8_t group = 0;
        bool met = false;
        bool hasDirection = false;
    };

    // A sum of a vertex past its first smoothing byte.
    struct Extra {
        Sum sum;
        std::uint32_t next; // the vertex's next extra sum, or kNone
    };

    // The sum divided by its length; no direction, leaving it, when it has
    // no length.
    static void ToDirection(Sum& s) {
        const float length = std::sqrt(s.sum.x * s.sum.x + s.sum.y * s.sum.y + s.sum.z * s.sum.z);
        s.hasDirection = length != 0.0f;
        if (s.hasDirection)
            s.sum = Point3(s.sum.x / length, s.sum.y / length, s.sum.z / length);
    }

    std::vector<Sum> vertices;
    std::vector<std::uint32_t> firstExtra; // per vertex, its first extra sum, or kNone
    std::vector<Extra> extras;
};

// The host's Normalize, worked out here where the compiler can interleave
// it with the sums: one call per triangle costs a tenth of the export.
// Same operations in the same order, so the same bits.
inline Point3 UnitOrZero(const Point3& p) {
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (!(length > 0.0f) || !std::isfinite(length))
        return Point3(0, 0, 0);
    return Point3(p.x / length, p.y / length, p.z / length);
}

// The squared length below which a float cross product's length is no
// longer sure to 1e-6: its squares near a float's smallest normal number
// (1.2e-38) lose their low bits and then all of them.
const float kSmallestSureSquare = 1e-36f;

// The same normal worked out in doubles, which hold the products and
// squares of any two floats without overflow or underflow.
Point3 UnitInDoubles(const Point3& a, const Point3& b, const Point3& p) {
    const double ux = double(a.x) - p.x, uy = double(a.y) - p.y, uz = double(a.z) - p.z;
    const double vx = double(b.x) - p.x, vy = double(b.y) - p.y, vz = double(b.z) - p.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0) || !std::isfinite(length))
        return Point3(0, 0, 0);
    return Point3(static_cast<float>(nx / length), static_cast<float>(ny / length), static_cast<float>(nz / length));
}

// Unit right-handed normal of the triangle's corner order A, B, C; zero for
// a degenerate triangle. In floats as the host's Normalize works it out,
// unless the cross product's squares leave a float's range (positions far
// out, or a triangle so small that they underflow): its length would then
// be lost (infinite, zero, or off by a few parts in a thousand), and the
// normal is made in doubles instead.
inline Point3 FaceNormal(const std::vector<ExportVertex>& vertices, const ExportTriangle& tri) {
    const Point3 a = PositionOf(vertices[tri.vertexIndices[0]]);
    const Point3 b = PositionOf(vertices[tri.vertexIndices[1]]);
    const Point3 p = PositionOf(vertices[tri.vertexIndices[2]]);
    const Point3 cross = (a - p) ^ (b - p);
    const float squared = cross.x * cross.x + cross.y * cross.y + cross.z * cross.z;
    if (squared >= kSmallestSureSquare && squared <= std::numeric_limits<float>::max())
        return UnitOrZero(cross);
    return UnitInDoubles(a, b, p);
}

// A triangle adds its normal once to the sum of each distinct vertex it has;
// a corner repeating an earlier corner's vertex reads that sum.
void SmoothCorners(std::vector<ExportTriangle>& triangles, const std::vector<ExportVertex>& vertices) {
    SmoothingSums sums(vertices.size());
    for (const ExportTriangle& tri : triangles) {
        const std::uint16_t v0 = tri.vertexIndices[0], v1 = tri.vertexIndices[1], v2 = tri.vertexIndices[2];
        const Point3 faceNormal = FaceNormal(vertices, tri);
        const std::uint8_t g = tri.smoothingGroup;
        sums.SumOf(v0, g) += faceNormal;
        if (v1 != v0)
            sums.SumOf(v1, g) += faceNormal;
        if (v2 != v0 && v2 != v1)
            sums.SumOf(v2, g) += faceNormal;
    }
    sums.Normalise();
    // A sum without direction is rare: its corners' face normal is made
    // again rather than kept for every triangle.
    for (ExportTriangle& tri : triangles)
        for (int k = 0; k < 3; ++k) {
            const Point3* direction = sums.DirectionOf(tri.vertexIndices[k], tri.smoothingGroup);
            SetCornerNormal(tri, k, direction ? *direction : FaceNormal(vertices, tri));
        }
}

} // namespace

void ComputeNormals(ExportModel& model, const ExportOptions& options) {
    std::vector<ExportTriangle>& triangles = model.triangles;
    const std::vector<ExportVertex>& vertices = model.vertices;
    if (triangles.empty())
        return;

    if (options.noSmoothing) {
        for (ExportTriangle& tri : triangles) {
            const Point3 n = FaceNormal(vertices, tri);
            for (int k = 0; k < 3; ++k)
                SetCornerNormal(tri, k, n);
        }
        return;
    }
    SmoothCorners(triangles, vertices);
}
