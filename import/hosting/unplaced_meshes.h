// Meshes the source leaves without a node: some readers list a mesh in the
// scene and name it from no node (assimp's RAW reader gives the root null
// children). Such a mesh is placed at the scene's root rather than dropped.
#pragma once

#include <string>

#include "import/imported_scene.h"

// Puts every mesh with triangles that no node names on the root node;
// returns the one warning line, or "" when every mesh was placed.
std::string PlaceUnplacedMeshes(ImportedScene& scene);
