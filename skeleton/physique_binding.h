// Physique binding: each vertex is bound to its rigid bone, or to the
// strongest bone of a vertex that stays blended.
#pragma once

#include "host/inode.h"
#include "model/export_model.h"

// Writes the bone names of the mesh's vertices into model.vertexBoneNames
// from entry firstVertex on (the mesh's first vertex). A modifier that does
// not cover the mesh's vertices exactly is ignored with a warning box. Does
// nothing unless modifier is a Physique modifier with its interfaces for
// node.
void BindPhysique(ExportModel& model, INode* node, Modifier* modifier, int firstVertex);
