// The MilkShape 3D binary file, version 4.
#pragma once

#include "model/export_model.h"

// Writes the finished model (normals computed, material records made) as the
// file at path, whole or not at all; false, after an error box, when it could
// not be written, in which case an existing file at path is untouched.
bool SaveFile(const ExportModel& model, const char* path);
