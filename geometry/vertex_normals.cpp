// Per-corner vertex normals. Each corner gets the normalised sum of the face
// normals of the triangles that share its vertex and its smoothing byte
// (exact byte equality, not a shared bit), summed in increasing triangle
// order. Instead of scanning every triangle for every corner, the triangles
// of each vertex are listed once (compressed rows, in increasing order), which
// gives the same contributing set in the same order: bit-identical sums.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/export_model.h"
#include "model/export_options.h"

namespace {

Point3 PositionOf(const ExportVertex& v) { return Point3(v.position[0], v.position[1], v.position[2]); }

// Unit right-handed normal of the corner order A, B, C; zero for a
// degenerate triangle.
std::vector<Point3> FaceNormals(const ExportModel& model) {
    std::vector<Point3> faceNormals;
    faceNormals.reserve(model.triangles.size());
    for (const ExportTriangle& tri : model.triangles) {
        Point3 a = PositionOf(model.vertices[tri.vertexIndices[0]]);
        Point3 b = PositionOf(model.vertices[tri.vertexIndices[1]]);
        Point3 c = PositionOf(model.vertices[tri.vertexIndices[2]]);
        faceNormals.push_back(Normalize((a - c) ^ (b - c)));
    }
    return faceNormals;
}

// For every vertex, the triangles that use it, each once, in increasing order.
struct VertexTriangles {
    std::vector<std::uint32_t> first; // per vertex, index into triangles; one extra at the end
    std::vector<std::uint32_t> triangles;

    explicit VertexTriangles(const std::vector<ExportTriangle>& tris) {
        std::uint32_t vertexCount = 0;
        for (const ExportTriangle& tri : tris)
            for (int k = 0; k < 3; ++k)
                vertexCount = std::max<std::uint32_t>(vertexCount, tri.vertexIndices[k] + 1u);
        first.assign(vertexCount + 1u, 0);
        ForEachUse(tris, [&](std::uint16_t v, std::uint32_t) { ++first[v + 1u]; });
        for (std::uint32_t v = 0; v < vertexCount; ++v)
            first[v + 1u] += first[v];
        triangles.resize(first[vertexCount]);
        std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
        ForEachUse(tris, [&](std::uint16_t v, std::uint32_t t) { triangles[fill[v]++] = t; });
    }

    // Calls use(vertex, triangle) once per distinct vertex of each triangle.
    template <class Use>
    static void ForEachUse(const std::vector<ExportTriangle>& tris, Use use) {
        for (std::uint32_t t = 0; t < tris.size(); ++t) {
            // Read by value: the record is packed.
            const std::uint16_t a = tris[t].vertexIndices[0];
            const std::uint16_t b = tris[t].vertexIndices[1];
            const std::uint16_t c = tris[t].vertexIndices[2];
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
    const std::vector<Point3> faceNormals = FaceNormals(*this);

    if (exportOptions.noSmoothing) {
        for (std::size_t i = 0; i < triangles.size(); ++i)
            for (int k = 0; k < 3; ++k)
                SetCornerNormal(triangles[i], k, faceNormals[i]);
        return;
    }

    const VertexTriangles byVertex(triangles);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        ExportTriangle& tri = triangles[i];
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t v = tri.vertexIndices[k];
            Point3 sum(0, 0, 0);
            for (std::uint32_t at = byVertex.first[v]; at < byVertex.first[v + 1u]; ++at) {
                const std::uint32_t j = byVertex.triangles[at];
                if (triangles[j].smoothingGroup == tri.smoothingGroup)
                    sum += faceNormals[j];
            }
            const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
            // Contributions that cancel (or a degenerate triangle alone) leave
            // no direction: fall back to the corner's own face normal rather
            // than writing NaN.
            SetCornerNormal(tri, k, length == 0.0f ? faceNormals[i]
                                                   : Point3(sum.x / length, sum.y / length, sum.z / length));
        }
    }
}
