// The meshes' count as the exporter will make it: every host mesh node a
// source mesh becomes, with its vertices welded as the host mesh welds them
// (import/hosting/host_mesh.h). The file holds at most kMaxVertices vertices and
// kMaxTriangles triangles in all; the converter simplifies past that
// (import/fitting/mesh_simplification.h) and needs the count before and after.
//
// The count is never below the exporter's: a mesh counts once for every
// node that names it (also nodes the host scene then leaves out), and two
// source vertices count as one only when position, normal and skin weights
// are the same, which makes them one vertex of the posed host mesh too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/imported_scene.h"

struct MeshTally {
    std::size_t meshes = 0; // host mesh nodes
    std::size_t vertices = 0;
    std::size_t triangles = 0;
};

// A source mesh the exporter will write.
struct BudgetMesh {
    std::uint32_t mesh = 0; // index into ImportedScene::meshes
    std::size_t uses = 0;   // nodes that name it: each becomes one host mesh node
    // Per source vertex, the file vertex it becomes (0-based in the mesh).
    std::vector<std::uint32_t> fileVertex;
    std::size_t fileVertices = 0; // distinct entries of fileVertex
};

// Per source vertex, the id of its skin weights (the bone and the weight's
// bits, bone by bone in the mesh's order): equal ids, equal weights; 0 for
// a vertex without weights.
std::vector<std::uint32_t> WeightSets(const ImportedMesh& mesh);

// The meshes the exporter will write, in the scene's mesh order: those some
// node names, with triangles, and finite (import/hosting/host_mesh.h).
// Welded on workers threads (import/fitting/worker_threads.h; 0: one per
// usable processor), a mesh each: the same for any number.
std::vector<BudgetMesh> ExportedMeshes(const ImportedScene& scene, unsigned workers = 0);

// How many file vertices the triangles use: the mesh's count once the
// vertices no triangle names are gone.
std::size_t FileVerticesUsed(const BudgetMesh& mesh, const std::vector<SourceTriangle>& triangles);

// The count of every use of the meshes as they stand in scene (a host mesh
// keeps every vertex, also those no triangle names).
MeshTally TallyOf(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes);
