// A mesh for the binding tests: n vertices along x and one face over the
// first three.
#pragma once

#include "memhost/memory_mesh.h"

inline Mesh PointsMesh(int n) {
    Mesh mesh;
    mesh.setNumVerts(n);
    for (int k = 0; k < n; ++k)
        mesh.verts[k] = Point3(float(k), 0, 0);
    mesh.setNumFaces(1);
    mesh.faces[0].v[0] = 0;
    mesh.faces[0].v[1] = 1;
    mesh.faces[0].v[2] = 2;
    return mesh;
}
