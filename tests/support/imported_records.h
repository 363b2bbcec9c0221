// Small hand-built source records for the converter's unit tests: a placed
// node transform, a unit quad, a node, transforms and their comparison.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "import/imported_scene.h"
#include "import/posing/source_transform.h"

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

// An affine transform as the source stores it, rounded to floats.
inline SourceMatrix ToSource(const Affine& a) {
    SourceMatrix m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = static_cast<float>(a.m[r][c]);
    return m;
}

// A skin bone's offset matrix (mesh space to the bone's) from a transform.
inline std::array<float, 12> OffsetRows(const Affine& meshToBone) {
    std::array<float, 12> rows{};
    AffineToRows(meshToBone, rows.data());
    return rows;
}

inline Affine Translated(double x, double y, double z) { return ComposeTRS({x, y, z}, Quatd{}, {1, 1, 1}); }

// A turn by angle (radians) about the axis (0 x, 1 y, 2 z).
inline Quatd AxisTurn(int axis, double angle) {
    Quatd q;
    q.w = std::cos(angle / 2);
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(angle / 2);
    return q;
}

// Every entry of the two transforms within tolerance; a failure shows both.
inline ::testing::AssertionResult NearAffine(const Affine& actual, const Affine& expected, double tolerance = 1e-6) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= tolerance)) {
                ::testing::AssertionResult failure = ::testing::AssertionFailure();
                for (int rr = 0; rr < 3; ++rr)
                    for (int cc = 0; cc < 4; ++cc)
                        failure << (cc ? " " : rr ? " | " : "") << actual.m[rr][cc] << "/" << expected.m[rr][cc];
                return failure << " (actual/expected, row by row)";
            }
    return ::testing::AssertionSuccess();
}
