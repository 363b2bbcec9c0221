// A scene made larger or smaller as a whole (--scale): a file authored in
// centimetres for an engine that counts in metres, say.
#pragma once

#include "import/imported_scene.h"

// Scales every position of scene by factor (finite, above 0): the meshes'
// vertices, the translations of the nodes' transforms and of the skins'
// offset matrices, and the clips' position keys. Rotations, scale keys and
// normals stay. The same as putting the whole scene under one uniform scale:
// every world-space point moves to factor times itself, and every joint's
// rest position and key with it.
void ScaleScene(ImportedScene& scene, double factor);
