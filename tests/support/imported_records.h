// Small hand-built source records for the converter's unit tests: a placed
// node transform, a unit quad and a node.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "import/imported_scene.h"

// A source node's transform: translation t, axes scaled by s.
inline SourceMatrix Placed(float sx, float sy, float sz, float tx, float ty, float tz) {
    SourceMatrix m;
    const float rows[3][4] = {{sx, 0, 0, tx}, {0, sy, 0, ty}, {0, 0, sz, tz}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = rows[r][c];
    return m;
}

// A unit quad in the source's XY plane facing +Z, as two triangles over four
// vertices, normals +Z, UVs the unit square.
inline ImportedMesh Quad(const std::string& name) {
    ImportedMesh mesh;
    mesh.name = name;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

inline ImportedNode Node(const std::string& name, std::int32_t parent, std::vector<std::uint32_t> meshes = {}) {
    ImportedNode node;
    node.name = name;
    node.parent = parent;
    node.meshes = std::move(meshes);
    return node;
}
