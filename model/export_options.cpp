/*
 * Defines global options and a global matrix, which SetAxisConversion resets before rotating so
 * that repeated calls do not accumulate.
 */
#include "model/axis_conversion.h"
#include "model/export_options.h"

ExportOptions exportOptions;
Matrix3 axisConversion;

void SetAxisConversion() {
    axisConversion.IdentityMatrix();
    axisConversion.RotateX(-1.5707964f);
}
