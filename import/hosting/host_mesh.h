// A source mesh as the host holds one: vertices welded, texture coordinates
// on the triangle corners, every face in one smoothing group.
//
// assimp splits a vertex wherever any attribute differs, UV seams included;
// the host keeps UVs per corner, so vertices that share position and normal
// become one again. Vertices whose normals differ stay apart: the exporter
// smooths over shared vertices only, so its normals then follow the source's
// hard edges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/mesh.h"
#include "import/imported_scene.h"

// What of the mesh is not finite ("positions", "texture coordinates"), or
// empty when all of it is. Nothing non-finite may reach the file.
std::string NonFiniteParts(const ImportedMesh& mesh);

// Per source vertex, the host vertex it is welded into (see MakeHostMesh):
// host vertices are numbered in the order their first source vertex comes.
// *count receives the number of host vertices.
std::vector<std::uint32_t> WeldedVertices(const ImportedMesh& source, std::size_t* count);

// Vertices: the source's, welded where position and normal (when the source
// has normals) are bit for bit the same. Faces: the source's triangles in
// order, smoothing group 1. Texture vertices: the source's first UV channel,
// one per source vertex, with each face's texture corners naming the source
// vertices; none when the source has no UVs.
// sourceVertex, when given, receives per host vertex the first source vertex
// welded into it.
Mesh MakeHostMesh(const ImportedMesh& source, std::vector<std::uint32_t>* sourceVertex = nullptr);
