// Per-corner vertex normals of every triangle of the model.
#pragma once

#include "model/export_model.h"
#include "model/export_options.h"

// Fills every triangle's corner normals, in the vertices' space: with
// noSmoothing each corner gets its face normal, otherwise the normalised sum
// of the face normals of the triangles that share its vertex and smoothing
// byte. Runs after skeleton assembly, before the file is written.
void ComputeNormals(ExportModel& model, const ExportOptions& options);
