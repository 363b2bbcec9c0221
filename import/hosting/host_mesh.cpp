/*
 * Converts a source mesh into a host mesh, merging vertices that agree exactly in position and
 * normal. Welding first maps each source vertex to a host vertex number; the mesh is then filled
 * from that map. Faces use the welded numbers while texture corners keep the source numbers, so
 * merging vertices loses no texture coordinates.
 */
#include "import/hosting/host_mesh.h"

#include <cmath>
#include <unordered_map>

#include "import/hosting/bit_key.h"

namespace {

// Position and normal as bit patterns.
using WeldKey = BitKey<6>;

// Without normals the last three words stay zero in each key, so position alone decides. Texture
// coordinates are left out on purpose of the key: vertices split only at a UV seam must merge.
WeldKey KeyOf(const ImportedMesh& mesh, std::size_t v) {
    WeldKey key;
    for (int i = 0; i < 3; ++i)
        key.bits[i] = FloatBits(mesh.positions[v][i]);
    if (!mesh.normals.empty()) {
        for (int i = 0; i < 3; ++i)
            key.bits[3 + i] = FloatBits(mesh.normals[v][i]);
    }
    return key;
}

template <std::size_t N>
bool AllFinite(const std::vector<std::array<float, N>>& values) {
    for (const auto& value : values) {
        for (float v : value) {
            if (!std::isfinite(v))
                return false;
        }
    }
    return true;
}

} // namespace

// Normals are not examined: they take part in the weld key but are not copied into the host mesh.
std::string NonFiniteParts(const ImportedMesh& mesh) {
    std::string parts;
    if (!AllFinite(mesh.positions))
        parts = "positions";
    if (!AllFinite(mesh.uvs))
        parts += std::string(parts.empty() ? "" : " and ") + "texture coordinates";
    return parts;
}

std::vector<std::uint32_t> WeldedVertices(const ImportedMesh& source, std::size_t* count) {
    const std::size_t n = source.positions.size();
    std::vector<std::uint32_t> welded(n);
    std::unordered_map<WeldKey, std::uint32_t, BitKeyHash> first;
    first.reserve(n);
    // A new key gets the current map size as its number, while a known key keeps its earlier one.
    // Keys A, B, A, C give 0, 1, 0, 2 and a count of 3.
    for (std::size_t v = 0; v < n; ++v)
        welded[v] = first.emplace(KeyOf(source, v), static_cast<std::uint32_t>(first.size())).first->second;
    *count = first.size();
    return welded;
}

Mesh MakeHostMesh(const ImportedMesh& source, std::vector<std::uint32_t>* sourceVertex) {
    if (sourceVertex)
        sourceVertex->clear();
    std::size_t numVerts = 0;
    const std::vector<std::uint32_t> welded = WeldedVertices(source, &numVerts);
    Mesh mesh;
    mesh.setNumVerts(static_cast<int>(numVerts));
    // Each host vertex at its first source vertex's position.
    std::uint32_t made = 0;
    // Numbers were handed out in order of first appearance, so welded[v] equals made only at a
    // host vertex's first source vertex. With 0, 1, 0, 2, vertices 0, 1 and 3 are copied and 2 is
    // skipped.
    for (std::size_t v = 0; v < welded.size(); ++v) {
        if (welded[v] != made)
            continue;
        const SourceVec3& p = source.positions[v];
        mesh.verts[made++] = Point3(p[0], p[1], p[2]);
        if (sourceVertex)
            sourceVertex->push_back(static_cast<std::uint32_t>(v));
    }
    const int numFaces = static_cast<int>(source.triangles.size());
    mesh.setNumFaces(numFaces);
    for (int f = 0; f < numFaces; ++f) {
        const SourceTriangle& triangle = source.triangles[static_cast<std::size_t>(f)];
        Face& face = mesh.faces[f];
        for (int k = 0; k < 3; ++k)
            face.v[k] = welded[triangle[static_cast<std::size_t>(k)]];
        face.smGroup = 1;
    }
    // Texture vertices are not welded, so a triangle's source indices serve directly as its
    // texture corners. In the example above, source vertices 0 and 2 share host vertex 0 but keep
    // texture vertices 0 and 2.
    if (!source.uvs.empty()) {
        mesh.setNumTVerts(static_cast<int>(source.uvs.size()));
        for (std::size_t v = 0; v < source.uvs.size(); ++v)
            mesh.tVerts[v] = UVVert(source.uvs[v][0], source.uvs[v][1], 0.0f);
        mesh.setNumTVFaces(numFaces);
        for (int f = 0; f < numFaces; ++f) {
            for (int k = 0; k < 3; ++k)
                mesh.tvFace[f].t[k] = source.triangles[static_cast<std::size_t>(f)][static_cast<std::size_t>(k)];
        }
    }
    return mesh;
}
