// Reading a scene file with assimp, in the calling process. A malformed file
// can crash assimp itself; the program reads through ReadSceneIsolated
// (import/reading/isolated_reading.h) instead, which runs this in a child process.
#pragma once

#include <string>

#include "import/imported_scene.h"

// Reads path into scene (which must be empty). Triangulates polygons; drops
// points and lines, and faces with indices past their mesh's vertices, one
// warning for each kind. A mesh left without triangles stays in its place
// (nodes name meshes by index); the host scene gives it no object. assimp opens only what
// import/reading/confined_files.h allows: one warning per path refused.
// Returns false with a reason in *error when the file cannot be opened or
// assimp refuses it; scene then holds only the warnings of refused paths.
bool ReadSceneFile(const std::string& path, ImportedScene& scene, std::string* error);
