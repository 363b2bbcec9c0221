/*
 * Builds the rotation from identity, because RotateX adds to what the matrix already holds.
 */
#include "model/axis_conversion.h"

Matrix3 AxisConversion() {
    Matrix3 axisConversion;
    axisConversion.IdentityMatrix();
    axisConversion.RotateX(-1.5707964f);
    return axisConversion;
}
