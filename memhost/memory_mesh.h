// Building host meshes from literal arrays, for tests, benchmarks and the
// demo scene of the in-memory host.
#pragma once

#include <initializer_list>

#include "host/mesh.h"

// One face: three vertex indices (corner order) and its smoothing-group mask
// (groups 1..32 as bits 0..31).
struct MeshTri {
    DWORD a, b, c;
    DWORD smGroup = 0;
};

// The texture-vertex indices of one face, corner by corner.
struct MeshTVTri {
    DWORD a, b, c;
};

// A mesh with these vertices and faces. Texture vertices are (u, v, w);
// tvFaces, when given, holds one entry per face (fewer entries leave the
// remaining faces' indices at 0). Indices are not checked, so a test can
// build a mesh with out-of-range texture indices on purpose.
Mesh MakeMesh(std::initializer_list<Point3> verts, std::initializer_list<MeshTri> faces,
              std::initializer_list<UVVert> tVerts = {}, std::initializer_list<MeshTVTri> tvFaces = {});

// An axis-aligned cube centred on the origin with the given half edge: 8
// vertices, 12 outward-facing triangles in smoothing group 1, no texture
// vertices.
Mesh MakeBoxMesh(float halfEdge);
