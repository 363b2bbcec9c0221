// Triangle mesh of the host's geometry library. The arrays are owned by the
// mesh; setNum* resizes them and keeps the public counts and pointers in step.
#pragma once

#include <vector>

#include "host/max_types.h"
#include "host/host_export.h"
#include "host/point3.h"

typedef Point3 UVVert;

class Face {
public:
    DWORD v[3] = {0, 0, 0}; // vertex indices
    DWORD smGroup = 0;      // smoothing groups 1..32 as bits 0..31
    DWORD flags = 0;        // edge visibility and material id; not read by the exporter
};

class TVFace {
public:
    DWORD t[3] = {0, 0, 0}; // texture-vertex indices
};

class HOST_EXPORT Mesh {
public:
    int numVerts = 0;
    Point3* verts = nullptr;
    int numFaces = 0;
    Face* faces = nullptr;
    int numTVerts = 0;
    UVVert* tVerts = nullptr;
    TVFace* tvFace = nullptr; // numFaces entries while numTVerts > 0

    Mesh() = default;
    Mesh(const Mesh& o);
    Mesh& operator=(const Mesh& o);

    void setNumVerts(int n);
    void setNumFaces(int n);
    void setNumTVerts(int n);
    void setNumTVFaces(int n);
    int getNumVerts() const { return numVerts; }
    int getNumFaces() const { return numFaces; }

private:
    void Refresh();

    std::vector<Point3> vertStore;
    std::vector<Face> faceStore;
    std::vector<UVVert> tVertStore;
    std::vector<TVFace> tvFaceStore;
};
