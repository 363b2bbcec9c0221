// Skeleton assembly: the collected joints are put into file order, every
// vertex's bone name becomes a joint index, and every joint gets its rest
// pose and, with animation, its keys.
#pragma once

#include "host/matrix3.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "skeleton/key_times.h"

// Runs once the scene walk has collected every joint and vertex bone name.
// The float-track key walk goes on from walk's state and leaves its own.
void AssembleSkeleton(ExportModel& model, const ExportOptions& options, const Matrix3& axisConversion,
                      KeyWalkState& walk);
