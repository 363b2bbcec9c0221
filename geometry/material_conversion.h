// Material conversion: the model's host materials become the file's material
// records before the file is written.
#pragma once

#include <cstdint>

#include "model/export_model.h"

// The record "Material01", which a model without materials gets.
ExportMaterial DefaultMaterial();

// The file record of model.materials[index], read at the start of the
// animation range: a standard material field by field, any other kind the
// default record. An index outside the list (the file's indices are signed
// bytes, so from the 128th material on) gives an all-zero record after an
// error box.
ExportMaterial GetMaterial(const ExportModel& model, std::int8_t index);

// Fills model.materialRecords: one record per entry of model.materials that
// the file's 16-bit count holds, each asked for by the low byte of its
// position as a signed index; the default record alone when that is none.
void ConvertMaterials(ExportModel& model);

// Leaves in the zero-terminated buffer only the part after its last
// backslash or slash.
void StripDirectory(char* path);
