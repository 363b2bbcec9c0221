// The rotation from the host's Z-up frame to the file's Y-up frame:
// (x, y, z) -> (x, z, -y), up to the rounding of the angle's cosine. Mesh
// conversion and joint poses apply it; the export driver makes it once per
// export.
#pragma once

#include "host/matrix3.h"

// The identity rotated about X by -pi/2 (the float 0xBFC90FDB).
Matrix3 AxisConversion();
