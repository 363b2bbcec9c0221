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
//
// The simplifier takes vertices at one position for one place whatever mesh
// they are in, and would lock meshes that touch or overlap and move corners
// from one mesh to the other. Each mesh's positions are therefore moved by
// a few units in the last place of their floats, a different few for each
// mesh (far below any distance the simplifier weighs).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/imported_scene.h"
#include "import/fitting/mesh_budget.h"

struct SimplifierInput {
    std::vector<float> positions;            // x, y, z per vertex, in the source's world
    std::vector<std::uint32_t> sourceVertex; // per vertex, the source vertex in its mesh
    std::vector<unsigned int> indices;       // three per triangle, into positions
    // Per budget mesh, where its vertices and indices start; one more entry
    // at the end.
    std::vector<std::size_t> firstVertex;
    std::vector<std::size_t> firstIndex;
};

SimplifierInput MakeSimplifierInput(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes);

// The same vertices joined across UV seams and hard edges, for when keeping
// them in place cannot reach the budget: the vertices of a mesh marked in
// weld that share a position and skin weights become one, so that the
// simplifier sees no seam there (other meshes keep theirs). Its indices hold
// the input's triangles, and each of its vertices lists the seam input's
// vertices it joins, so that a triangle kept can take the corners that
// stretch its texture coordinates least (CornersOf).
struct WeldedInput {
    std::vector<float> positions;
    std::vector<unsigned int> indices;
    std::vector<std::size_t> firstVertex, firstIndex; // per budget mesh, one more entry at the end
    // Per vertex, the seam input's vertices it joins:
    // joined[firstJoined[v] .. firstJoined[v + 1]).
    std::vector<std::size_t> firstJoined;
    std::vector<std::uint32_t> joined;
    // Per seam input vertex: u, v and the normal, as they reach the file.
    std::vector<std::array<float, 5>> looks;
};

using InputTriangle = std::array<std::uint32_t, 3>; // indices into a SimplifierInput's vertices

WeldedInput MakeWeldedInput(const ImportedScene& scene, const std::vector<BudgetMesh>& meshes,
                            const SimplifierInput& input, const std::vector<bool>& weld);

// A triangle of welded vertices as the seam input's vertices: the corner
// with the fewest choices keeps its first, and the others take the one
// nearest to it in texture coordinates and normal.
InputTriangle CornersOf(const WeldedInput& welded, const std::array<unsigned int, 3>& corners);
