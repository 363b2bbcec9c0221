// Reading a scene file in a child process, so that a file that crashes
// assimp (some malformed files make assimp 5.2.5 dereference past its
// arrays) ends the child and not the program.
#pragma once

#include <string>

#include "import/imported_scene.h"

// ReadSceneFile (import/assimp_reading.h) run in a forked child, which sends
// the scene back over a pipe. Returns false with a reason in *error when the
// file cannot be read, also when the child dies or stops before it has sent
// the whole scene; the reason then names the signal or exit status.
bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error);

// The same with another reader in the child, for tests of the isolation.
using SceneReader = bool (*)(const std::string& path, ImportedScene& scene, std::string* error);
bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error, SceneReader reader);
