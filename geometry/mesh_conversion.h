// Mesh conversion: one geometric scene node becomes vertices, triangles and
// one group of the model, plus its material entry and, while bones are
// exported, one bone-name slot per vertex that its Skin or Physique binding
// fills.
#pragma once

#include "host/inode.h"
#include "model/export_model.h"
#include "model/export_options.h"

// Converts the node's world-state object (evaluated at time 0) and appends
// it to the model, or appends nothing and shows a warning box when it cannot
// be converted, would pass the model's vertex or triangle limit, or names
// vertices it does not have. axisConversion turns the host's frame into the
// file's.
void AddMesh(ExportModel& model, Object* object, INode* node, const ExportOptions& options,
             const Matrix3& axisConversion);
