// The rotation from the host's Z-up frame to the file's Y-up frame:
// (x, y, z) -> (x, z, -y). Process-wide; the export driver sets it afresh
// before the scene walk of every export.
#pragma once

#include "host/matrix3.h"

extern Matrix3 axisConversion;

// Identity rotated about X by -pi/2 (the float 0xBFC90FDB).
void SetAxisConversion();
