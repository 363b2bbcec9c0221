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
//
// A large model is split into two vertex ranges, each summed and handed
// out by a thread of its own: a range owns the sums of its vertices and the
// corners that name them, so neither thread reads what the other writes,
// and each sum still gathers its triangles in increasing order.
#include "geometry/vertex_normals.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

// The win32 thread model of MinGW's libstdc++ has no std::thread: there the
// ranges are done one after the other.
#if !defined(__GLIBCXX__) || defined(_GLIBCXX_HAS_GTHREADS)
#define MS3D_NORMALS_THREAD 1
#include <system_error>
#include <thread>
#endif

namespace {

Point3 PositionOf(const ExportVertex& v) { return Point3(v.position[0], v.position[1], v.position[2]); }

void SetCornerNormal(ExportTriangle& tri, int corner, const Point3& n) {
    tri.vertexNormals[corner][0] = n.x;
    tri.vertexNormals[corner][1] = n.y;
    tri.vertexNormals[corner][2] = n.z;
}

// The running sums of the vertices first .. first + count - 1, one per
// (vertex, smoothing byte) met. The first
// smoothing byte met at vertex v has sum v, so that the usual vertex, which
// meets only one, costs a single look; any further ones are extra sums,
// chained from the vertex. A vertex meets at most 256. The per-vertex lists are made once at their full size,
// so that none is copied as it grows.
class SmoothingSums {
public:
    SmoothingSums(std::size_t first, std::size_t count)
        : first(first), vertexCount(count), firstGroup(count, kUnmet), firstExtra(count, kNone),
          sums(count, Point3(0, 0, 0)), hasDirection(count) {}

    bool Owns(std::uint16_t vertex) const { return vertex - first < vertexCount; }

    // The sum of vertex v and smoothing byte g, made (zero) when first asked
    // for.
    Point3& SumOf(std::uint16_t vertex, std::uint8_t g) {
        const std::size_t v = vertex - first;
        if (firstGroup[v] == g)
            return sums[v];
        if (firstGroup[v] == kUnmet) {
            firstGroup[v] = g;
            return sums[v];
        }
        for (std::uint32_t e = firstExtra[v]; e != kNone; e = extras[e].next)
            if (extras[e].group == g)
                return extras[e].sum;
        // Linked in first: the bytes met last are found first.
        extras.push_back(Extra{Point3(0, 0, 0), firstExtra[v], g, false});
        firstExtra[v] = static_cast<std::uint32_t>(extras.size() - 1);
        return extras.back().sum;
    }

    // The direction of the sum of vertex v and smoothing byte g, which SumOf
    // made, once normalised; null when it has none.
    const Point3* DirectionOf(std::uint16_t vertex, std::uint8_t g) const {
        const std::size_t v = vertex - first;
        if (firstGroup[v] == g)
            return hasDirection[v] ? &sums[v] : nullptr;
        std::uint32_t e = firstExtra[v];
        while (extras[e].group != g)
            e = extras[e].next;
        return extras[e].hasDirection ? &extras[e].sum : nullptr;
    }

    // Turns every sum into its unit direction. Contributions that cancel
    // (or a degenerate triangle alone) leave no direction: those sums are
    // marked so that their corners get their own face normal, not NaN.
    void Normalise() {
        for (std::size_t v = 0; v < vertexCount; ++v)
            hasDirection[v] = ToDirection(sums[v]);
        for (Extra& extra : extras)
            extra.hasDirection = ToDirection(extra.sum);
    }

private:
    static constexpr std::uint16_t kUnmet = 0xffff;
    static constexpr std::uint32_t kNone = 0xffffffffu;

    // A sum of a vertex past its first smoothing byte.
    struct Extra {
        Point3 sum;
        std::uint32_t next; // the vertex's next extra sum, or kNone
        std::uint8_t group;
        bool hasDirection;
    };

    // The sum divided by its length; false, leaving it, when it has none.
    static bool ToDirection(Point3& sum) {
        const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
        if (length == 0.0f)
            return false;
        sum = Point3(sum.x / length, sum.y / length, sum.z / length);
        return true;
    }

    std::size_t first;
    std::size_t vertexCount;
    std::vector<std::uint16_t> firstGroup; // per vertex, the smoothing byte of sum v, or kUnmet
    std::vector<std::uint32_t> firstExtra; // per vertex, its first extra sum, or kNone
    std::vector<Point3> sums;              // per vertex, the sum of its first byte; once normalised its direction
    std::vector<std::uint8_t> hasDirection; // per vertex
    std::vector<Extra> extras;
};

// Unit right-handed normal of the triangle's corner order A, B, C; zero for
// a degenerate triangle.
Point3 FaceNormal(const std::vector<ExportVertex>& vertices, const ExportTriangle& tri) {
    const Point3 a = PositionOf(vertices[tri.vertexIndices[0]]);
    const Point3 b = PositionOf(vertices[tri.vertexIndices[1]]);
    const Point3 p = PositionOf(vertices[tri.vertexIndices[2]]);
    return Normalize((a - p) ^ (b - p));
}

// Smooths the corners that name the vertices first .. first + count - 1.
// A triangle adds its normal once to the sum of each distinct vertex of the
// range it has; a corner repeating an earlier corner's vertex reads that sum.
void SmoothRange(std::vector<ExportTriangle>& triangles, const std::vector<ExportVertex>& vertices,
                 std::size_t first, std::size_t count) {
    SmoothingSums sums(first, count);
    // Meshes keep their vertices together, so the triangles that name a
    // range lie in one stretch: only that stretch is walked.
    const auto touches = [&](const ExportTriangle& tri) {
        return sums.Owns(tri.vertexIndices[0]) || sums.Owns(tri.vertexIndices[1]) || sums.Owns(tri.vertexIndices[2]);
    };
    std::size_t begin = 0, end = triangles.size();
    while (begin < end && !touches(triangles[begin]))
        ++begin;
    while (end > begin && !touches(triangles[end - 1]))
        --end;
    for (std::size_t t = begin; t < end; ++t) {
        const ExportTriangle& tri = triangles[t];
        const std::uint16_t v0 = tri.vertexIndices[0], v1 = tri.vertexIndices[1], v2 = tri.vertexIndices[2];
        const bool own0 = sums.Owns(v0), own1 = sums.Owns(v1) && v1 != v0, own2 = sums.Owns(v2) && v2 != v0 && v2 != v1;
        if (!(own0 || own1 || own2))
            continue;
        const Point3 faceNormal = FaceNormal(vertices, tri);
        const std::uint8_t g = tri.smoothingGroup;
        if (own0)
            sums.SumOf(v0, g) += faceNormal;
        if (own1)
            sums.SumOf(v1, g) += faceNormal;
        if (own2)
            sums.SumOf(v2, g) += faceNormal;
    }
    sums.Normalise();
    // A sum without direction is rare: its corners' face normal is made
    // again rather than kept for every triangle.
    for (std::size_t t = begin; t < end; ++t) {
        ExportTriangle& tri = triangles[t];
        for (int k = 0; k < 3; ++k) {
            if (!sums.Owns(tri.vertexIndices[k]))
                continue;
            const Point3* direction = sums.DirectionOf(tri.vertexIndices[k], tri.smoothingGroup);
            SetCornerNormal(tri, k, direction ? *direction : FaceNormal(vertices, tri));
        }
    }
}

// Below this many triangles a second thread costs more than it saves.
const std::size_t kSplitFrom = 4096;

// Smooths the vertices below split in this thread and the others in a
// second one. False, having done nothing, when no thread can be had.
bool SmoothInTwo(std::vector<ExportTriangle>& triangles, const std::vector<ExportVertex>& vertices,
                 std::size_t split) {
#ifdef MS3D_NORMALS_THREAD
    std::exception_ptr failure;
    std::thread upper;
    try {
        upper = std::thread([&] {
            try {
                SmoothRange(triangles, vertices, split, vertices.size() - split);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    try {
        SmoothRange(triangles, vertices, 0, split);
    } catch (...) {
        upper.join();
        throw;
    }
    upper.join();
    if (failure)
        std::rethrow_exception(failure);
    return true;
#else
    (void)triangles;
    (void)vertices;
    (void)split;
    return false;
#endif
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

    const std::size_t count = vertices.size();
    if (triangles.size() < kSplitFrom || !SmoothInTwo(triangles, vertices, count / 2))
        SmoothRange(triangles, vertices, 0, count);
}
