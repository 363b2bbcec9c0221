// Skin modifier binding: each point of a skinned mesh is bound to its
// assigned bone of highest weight.
#pragma once

#include "host/inode.h"
#include "model/export_model.h"

// Writes the bone names of the mesh's points into model.vertexBoneNames from
// entry firstVertex on (the mesh's first vertex), with a "Note" box for each
// point that names no usable bone. Does nothing unless modifier is a Skin
// modifier with its interface and context for node.
void BindSkin(ExportModel& model, INode* node, Modifier* modifier, int firstVertex);
