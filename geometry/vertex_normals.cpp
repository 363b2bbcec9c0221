// Per-corner vertex normals. Each corner gets the normalised sum of the face
// normals of the triangles that share its vertex and its smoothing byte
// (exact byte equality, not a shared bit), summed in increasing triangle
// order. Instead of scanning every triangle for every corner, one pass over
// the triangles adds each face normal into one running sum per (vertex,
// smoothing byte) met and notes which sum each corner reads; every sum is
// then normalised once and handed to its corners. Same contributing set,
// same order: bit-identical to the full scan, in time linear in the number
// of triangles even where thousands of them meet at one vertex. Every
// triangle names vertices of the model (mesh conversion sees to that).
#include "geometry/vertex_normals.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

Point3 PositionOf(const ExportVertex& v) { return Point3(v.position[0], v.position[1], v.position[2]); }

void SetCornerNormal(ExportTriangle& tri, int corner, const Point3& n) {
    tri.vertexNormals[corner][0] = n.x;
    tri.vertexNormals[corner][1] = n.y;
    tri.vertexNormals[corner][2] = n.z;
}

// The running sums, one per (vertex, smoothing byte) met. The first
// smoothing byte met at vertex v has sum v, so that the usual vertex, which
// meets only one, costs a single look; any further ones are appended and
// chained from it. A vertex meets at most 256.
class SmoothingSums {
public:
    explicit SmoothingSums(std::size_t vertexCount)
        : firstGroup(vertexCount, kUnmet), group(vertexCount), next(vertexCount, kNone),
          sums(vertexCount, Point3(0, 0, 0)) {}

    // The number of the sum of vertex v and smoothing byte g, made (zero)
    // when first asked for.
    std::uint32_t Of(std::uint16_t v, std::uint8_t g) {
        if (firstGroup[v] == g)
            return v;
        if (firstGroup[v] == kUnmet) {
            firstGroup[v] = g;
            return v;
        }
        for (std::uint32_t s = next[v]; s != kNone; s = next[s])
            if (group[s] == g)
                return s;
        // Linked in right after sum v: the bytes met last are found first.
        const auto added = static_cast<std::uint32_t>(sums.size());
        group.push_back(g);
        next.push_back(next[v]);
        next[v] = added;
        sums.push_back(Point3(0, 0, 0));
        return added;
    }

    void Add(std::uint32_t s, const Point3& n) { sums[s] += n; }

    // Turns every sum into its unit direction. Contributions that cancel
    // (or a degenerate triangle alone) leave no direction: those sums are
    // marked so that their corners get their own face normal, not NaN.
    void Normalise() {
        hasDirection.resize(sums.size());
        for (std::size_t s = 0; s < sums.size(); ++s) {
            Point3& sum = sums[s];
            const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
            hasDirection[s] = length != 0.0f;
            if (hasDirection[s])
                sum = Point3(sum.x / length, sum.y / length, sum.z / length);
        }
    }

    bool HasDirection(std::uint32_t s) const { return hasDirection[s] != 0; }
    const Point3& Direction(std::uint32_t s) const { return sums[s]; }

private:
    static constexpr std::uint16_t kUnmet = 0xffff;
    static constexpr std::uint32_t kNone = 0xffffffffu;

    std::vector<std::uint16_t> firstGroup; // per vertex, the smoothing byte of sum v, or kUnmet
    std::vector<std::uint8_t> group;       // per sum past the vertices (firstGroup holds the rest), its byte
    std::vector<std::uint32_t> next;       // per sum, the vertex's next sum, or kNone
    std::vector<Point3> sums;              // the sums, once normalised their directions
    std::vector<std::uint8_t> hasDirection;
};

// Unit right-handed normal of the triangle's corner order A, B, C; zero for
// a degenerate triangle.
Point3 FaceNormal(const std::vector<ExportVertex>& vertices, const ExportTriangle& tri) {
    const Point3 a = PositionOf(vertices[tri.vertexIndices[0]]);
    const Point3 b = PositionOf(vertices[tri.vertexIndices[1]]);
    const Point3 p = PositionOf(vertices[tri.vertexIndices[2]]);
    return Normalize((a - p) ^ (b - p));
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

    // A triangle adds its normal once to the sum of each distinct vertex it
    // has; a corner repeating an earlier corner's vertex reads that sum.
    SmoothingSums sums(vertices.size());
    std::vector<std::uint32_t> cornerSums(3 * triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const ExportTriangle& tri = triangles[i];
        const Point3 faceNormal = FaceNormal(vertices, tri);
        const std::uint16_t v[3] = {tri.vertexIndices[0], tri.vertexIndices[1], tri.vertexIndices[2]};
        std::uint32_t* sum = &cornerSums[3 * i];
        for (int k = 0; k < 3; ++k) {
            if (k > 0 && v[k] == v[0]) {
                sum[k] = sum[0];
            } else if (k > 1 && v[k] == v[1]) {
                sum[k] = sum[1];
            } else {
                sum[k] = sums.Of(v[k], tri.smoothingGroup);
                sums.Add(sum[k], faceNormal);
            }
        }
    }
    sums.Normalise();
    // A sum without direction is rare: its corners' face normal is made
    // again rather than kept for every triangle.
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        ExportTriangle& tri = triangles[i];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t s = cornerSums[3 * i + k];
            SetCornerNormal(tri, k, sums.HasDirection(s) ? sums.Direction(s) : FaceNormal(vertices, tri));
        }
    }
}
