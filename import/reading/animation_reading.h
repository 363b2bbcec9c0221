// assimp's bones and animations into the records of imported_animation.h.
#pragma once

#include "import/imported_scene.h"

struct aiAnimation;
struct aiScene;

// Fills each mesh's skin and each clip's channels. Expects scene.nodes,
// scene.meshes (one per assimp mesh, in order) and scene.clips (one per
// assimp animation, in order) to be read already; bones and channels name
// nodes by name, resolved as import/reading/nodes_by_name.h says. Keys outside
// the clip's range are kept (planning clips decides what to do with them);
// a channel naming no node is left out.
void ReadSkinsAndChannels(const aiScene& source, ImportedScene& scene);

// The animation's ticks per second; 25 when the file gives none (assimp
// reports 0 then), as assimp's viewer assumes.
double TicksPerSecond(const aiAnimation& animation);
