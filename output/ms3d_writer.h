// The MilkShape 3D binary file, version 4.
#pragma once

#include "model/export_records.h"

// The record "Material01", written when the model has no material.
ExportMaterial DefaultMaterial();
