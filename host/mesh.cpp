/*
 * Keeps the public pointers aimed at the private vectors: each copy or resize changes the storage
 * first, then calls Refresh, because a vector may reallocate.
 */
#include "host/mesh.h"

Mesh::Mesh(const Mesh& o)
    : vertStore(o.vertStore), faceStore(o.faceStore), tVertStore(o.tVertStore), tvFaceStore(o.tvFaceStore) {
    numVerts = o.numVerts;
    numFaces = o.numFaces;
    numTVerts = o.numTVerts;
    // Copied pointers would aim at the other mesh's arrays, so they are taken from this mesh's own
    // vectors.
    Refresh();
}

Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o)
        return *this;
    vertStore = o.vertStore;
    faceStore = o.faceStore;
    tVertStore = o.tVertStore;
    tvFaceStore = o.tvFaceStore;
    numVerts = o.numVerts;
    numFaces = o.numFaces;
    numTVerts = o.numTVerts;
    Refresh();
    return *this;
}

void Mesh::setNumVerts(int n) {
    vertStore.resize(n > 0 ? n : 0, Point3(0, 0, 0));
    numVerts = n;
    Refresh();
}

void Mesh::setNumFaces(int n) {
    faceStore.resize(n > 0 ? n : 0);
    numFaces = n;
    Refresh();
}

void Mesh::setNumTVerts(int n) {
    tVertStore.resize(n > 0 ? n : 0, UVVert(0, 0, 0));
    numTVerts = n;
    Refresh();
}

// Stores no count; setNumFaces leaves this array alone, so the caller must size both alike.
void Mesh::setNumTVFaces(int n) {
    tvFaceStore.resize(n > 0 ? n : 0);
    Refresh();
}

void Mesh::Refresh() {
    verts = vertStore.empty() ? nullptr : vertStore.data();
    faces = faceStore.empty() ? nullptr : faceStore.data();
    tVerts = tVertStore.empty() ? nullptr : tVertStore.data();
    tvFace = tvFaceStore.empty() ? nullptr : tvFaceStore.data();
}
