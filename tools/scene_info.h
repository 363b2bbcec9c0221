// The text --info prints: what the reader found in a scene file, as plain
// aligned columns.
#pragma once

#include <string>

#include "import/host_scene.h"
#include "import/imported_scene.h"

// Sections "Meshes", "Materials", "Bones" and "Clips", each with its count
// and one row per item: a mesh with its vertex and triangle counts (as the
// host holds it, after welding) and material, a material with its texture
// file name, a bone's name, a clip with its duration in seconds.
std::string SceneInfoText(const ImportedScene& source, const HostSceneSummary& summary);
