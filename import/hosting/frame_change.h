// The one place where the source's frame meets the host's.
//
// assimp hands scenes over in the source's frame (for most formats Y up) and
// with column-vector matrices; the host is Z up with row-vector matrices, and
// the exporter turns host (x, y, z) into the file's (x, z, -y). To have the
// file show exactly the positions assimp reads from the source, the host gets
// every source transform followed by the inverse turn, source (x, y, z) to
// host (x, -z, y): the exporter's own turn then undoes it.
#pragma once

#include "host/matrix3.h"
#include "import/imported_scene.h"

// parentToWorld * nodeToParent, both in the source's convention.
SourceMatrix Compose(const SourceMatrix& parentToWorld, const SourceMatrix& nodeToParent);

// True when all twelve entries are finite numbers.
bool IsFinite(const SourceMatrix& m);

// The host node transform (node space to the host's Z-up world, row vectors)
// of a node whose transform to the source's world is nodeToSourceWorld.
Matrix3 SourceToHostNodeTM(const SourceMatrix& nodeToSourceWorld);
