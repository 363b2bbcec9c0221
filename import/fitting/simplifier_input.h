// What the simplifier sees of the meshes the exporter will write: one vertex
// buffer in the source's world, each mesh placed by the first node that
// names it, so that one error measure holds for all of them, and one index
// buffer of every mesh's triangles.
//
// assimp splits a vertex wherever an attribute differs, and some readers
// (.x, FBX, OBJ) give every triangle corner a vertex of its own. The
// simplifier only keeps a mesh's topology where its triangles share
// vertices, so the indices name, for each source vertex, the first one
// equal to it in everything the file keeps (position, normal, texture
// coordinates, skin weights). Vertices at one position with different
// normals or texture coordinates stay apart: the simplifier treats them as a
// seam, which it keeps in place. Only those first vertices that triangles
// name go into the buffer: any other vertex at a place would make the
// simplifier take it for a seam's third side and lock the place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/imported_scene.h"
#include "import/fitting/mesh_budget.h"

struct SimplifierInput {
    std::vector<float> positions;      // x, y, z per vertex, in the source's world
    std::vector<std::uint32_t> sourceVertex; // per vertex, the source vertex in its mesh
    std::vector<unsigned int> indices; // three per triangle, into positions
    // Per budget mesh, where its vertices and indices start; one more entry
    // at the end.
    std::vector<std::size_t> firstVertex;
    std::vector<std::size_t> firstIndex;
};

SimplifierInput MakeSimplifierInput(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes);
