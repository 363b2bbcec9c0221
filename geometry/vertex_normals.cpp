// Per-corner vertex normals. Each corner gets the normalised sum of the face
// normals of the triangles that share its vertex and its smoothing byte
// (exact byte equality, not a shared bit), summed in increasing triangle
// order. Instead of scanning every triangle for every corner, the triangles
// of each vertex are listed once (compressed rows, in increasing order), and
// each (vertex, smoothing byte) sum is made once in one walk over its
// vertex's row and handed to every corner that shares it. Same contributing
// set, same order: bit-identical to the full scan, in time linear in the
// number of triangles even where thousands of them meet at one vertex.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/export_model.h"
#include "model/export_options.h"

namespace {

// What the normals need of a triangle record, read once into a compact
// array: the wide packed records are then only written to.
struct TriangleCorners {
    std::uint16_t v[3];
    std::uint8_t smoothingGroup;
};

Point3 PositionOf(const ExportVertex& v) { return Point3(v.position[0], v.position[1], v.position[2]); }

// For every vertex, the triangles that use it, each once, in increasing order.
struct VertexTriangles {
    std::vector<std::uint32_t> first; // per vertex, index into triangles; one extra at the end
    std::vector<std::uint32_t> triangles;

    explicit VertexTriangles(const std::vector<TriangleCorners>& tris) {
        std::uint32_t vertexCount = 0;
        for (const TriangleCorners& tri : tris)
            for (std::uint16_t v : tri.v)
                vertexCount = std::max<std::uint32_t>(vertexCount, v + 1u);
        first.assign(vertexCount + 1u, 0);
        ForEachUse(tris, [&](std::uint16_t v, std::uint32_t) { ++first[v + 1u]; });
        for (std::uint32_t v = 0; v < vertexCount; ++v)
            first[v + 1u] += first[v];
        triangles.resize(first[vertexCount]);
        // Filling moves each row's start to the next row's start; shifting
        // the starts back afterwards saves a second array of cursors.
        ForEachUse(tris, [&](std::uint16_t v, std::uint32_t t) { triangles[first[v]++] = t; });
        for (std::uint32_t v = vertexCount; v > 0; --v)
            first[v] = first[v - 1u];
        first[0] = 0;
    }

    std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(first.size() - 1); }

    // Calls use(vertex, triangle) once per distinct vertex of each triangle.
    template <class Use>
    static void ForEachUse(const std::vector<TriangleCorners>& tris, Use use) {
        for (std::uint32_t t = 0; t < tris.size(); ++t) {
            const std::uint16_t a = tris[t].v[0], b = tris[t].v[1], c = tris[t].v[2];
            use(a, t);
            if (b != a)
                use(b, t);
            if (c != a && c != b)
                use(c, t);
        }
    }
};

void SetCornerNormal(ExportTriangle& tri, int corner, const Point3& n) {
    tri.vertexNormals[corner][0] = n.x;
    tri.vertexNormals[corner][1] = n.y;
    tri.vertexNormals[corner][2] = n.z;
}

} // namespace

void ExportModel::ComputeNormals() {
    if (triangles.empty())
        return;

    // Unit right-handed normal of the corner order A, B, C; zero for a
    // degenerate triangle.
    std::vector<TriangleCorners> corners(triangles.size());
    std::vector<Point3> faceNormals(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const ExportTriangle& tri = triangles[i];
        TriangleCorners& c = corners[i];
        for (int k = 0; k < 3; ++k)
            c.v[k] = tri.vertexIndices[k]; // packed: read by value
        c.smoothingGroup = tri.smoothingGroup;
        const Point3 a = PositionOf(vertices[c.v[0]]);
        const Point3 b = PositionOf(vertices[c.v[1]]);
        const Point3 p = PositionOf(vertices[c.v[2]]);
        faceNormals[i] = Normalize((a - p) ^ (b - p));
    }

    if (exportOptions.noSmoothing) {
        for (std::size_t i = 0; i < triangles.size(); ++i)
            for (int k = 0; k < 3; ++k)
                SetCornerNormal(triangles[i], k, faceNormals[i]);
        return;
    }

    // The smoothed normals of one vertex, by smoothing byte: only the bytes
    // met at that vertex are in use, and only they are reset for the next.
    std::array<Point3, 256> sums;
    std::array<bool, 256> inUse{};
    std::array<bool, 256> hasDirection{};
    std::vector<std::uint8_t> used;
    used.reserve(256);

    const VertexTriangles byVertex(corners);
    for (std::uint32_t v = 0; v < byVertex.VertexCount(); ++v) {
        const std::uint32_t* rowBegin = byVertex.triangles.data() + byVertex.first[v];
        const std::uint32_t* rowEnd = byVertex.triangles.data() + byVertex.first[v + 1u];
        for (const std::uint32_t* j = rowBegin; j != rowEnd; ++j) {
            const std::uint8_t g = corners[*j].smoothingGroup;
            if (!inUse[g]) {
                inUse[g] = true;
                used.push_back(g);
                sums[g] = Point3(0, 0, 0);
            }
            sums[g] += faceNormals[*j];
        }
        // Contributions that cancel (or a degenerate triangle alone) leave no
        // direction: those corners get their own face normal rather than NaN.
        for (std::uint8_t g : used) {
            const Point3 sum = sums[g];
            const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
            hasDirection[g] = length != 0.0f;
            if (hasDirection[g])
                sums[g] = Point3(sum.x / length, sum.y / length, sum.z / length);
        }
        for (const std::uint32_t* j = rowBegin; j != rowEnd; ++j) {
            const TriangleCorners& c = corners[*j];
            const Point3& normal = hasDirection[c.smoothingGroup] ? sums[c.smoothingGroup] : faceNormals[*j];
            for (int k = 0; k < 3; ++k)
                if (c.v[k] == v)
                    SetCornerNormal(triangles[*j], k, normal);
        }
        for (std::uint8_t g : used)
            inUse[g] = false;
        used.clear();
    }
}
