// Mesh building from literal arrays; the cube is the usual 8-vertex,
// 12-triangle box with two triangles per side.
#include "memhost/memory_mesh.h"

Mesh MakeMesh(std::initializer_list<Point3> verts, std::initializer_list<MeshTri> faces,
              std::initializer_list<UVVert> tVerts, std::initializer_list<MeshTVTri> tvFaces) {
    Mesh mesh;
    mesh.setNumVerts(static_cast<int>(verts.size()));
    int i = 0;
    for (const Point3& p : verts)
        mesh.verts[i++] = p;

    mesh.setNumFaces(static_cast<int>(faces.size()));
    i = 0;
    for (const MeshTri& f : faces) {
        Face& face = mesh.faces[i++];
        face.v[0] = f.a;
        face.v[1] = f.b;
        face.v[2] = f.c;
        face.smGroup = f.smGroup;
    }

    // Without texture vertices tvFaces is ignored, even when it has entries.
    if (tVerts.size() > 0) {
        mesh.setNumTVerts(static_cast<int>(tVerts.size()));
        i = 0;
        for (const UVVert& t : tVerts)
            mesh.tVerts[i++] = t;
        // Sized by the face count, not by tvFaces, because a texture face belongs to the face with
        // the same index.
        mesh.setNumTVFaces(mesh.numFaces);
        i = 0;
        for (const MeshTVTri& t : tvFaces) {
            // Entries beyond the last face are dropped; writing them would run past the end of
            // tvFace.
            if (i >= mesh.numFaces)
                break;
            TVFace& face = mesh.tvFace[i++];
            face.t[0] = t.a;
            face.t[1] = t.b;
            face.t[2] = t.c;
        }
    }
    return mesh;
}

// The bits of a vertex index pick its signs: bit 0 is +x, bit 1 +y, bit 2 +z, so vertex 5 is (h,
// -h, h). Corners run counter-clockwise seen from outside: 0, 2, 3 goes along +y and then +x,
// which gives a normal along -z. Reordering the vertices or corners would break the faces.
Mesh MakeBoxMesh(float h) {
    return MakeMesh(
        {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h}, {-h, -h, h}, {h, -h, h}, {-h, h, h}, {h, h, h}},
        {
            {0, 2, 3, 1},
            {3, 1, 0, 1}, // bottom (-z)
            {4, 5, 7, 1},
            {7, 6, 4, 1}, // top (+z)
            {0, 1, 5, 1},
            {5, 4, 0, 1}, // front (-y)
            {1, 3, 7, 1},
            {7, 5, 1, 1}, // right (+x)
            {3, 2, 6, 1},
            {6, 7, 3, 1}, // back (+y)
            {2, 0, 4, 1},
            {4, 6, 2, 1}, // left (-x)
        });
}
