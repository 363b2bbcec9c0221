// Bone collection: a bone node the scene walk meets becomes a joint, or is
// dropped with a redirect naming the node whose joint stands for it.
#pragma once

#include "host/inode.h"
#include "model/export_model.h"
#include "model/export_options.h"

// Appends the node's joint to model.joints, or a BoneRedirect to
// model.boneRedirects when the bone is unselected under "selected bones
// only" or sits within the merge distance of a joint already collected.
void AddBone(ExportModel& model, INode* node, const ExportOptions& options);
