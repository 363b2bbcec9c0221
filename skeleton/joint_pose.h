// Joint rest poses and key values.
#pragma once

// The angle (radians) brought into the open interval (-2 pi, 2 pi); 0 for a
// value that is not finite.
float WrapAngle(float a);
