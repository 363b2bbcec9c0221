// Joint rest poses and key values.
#pragma once

// The angle (radians) brought into the open interval (-2 pi, 2 pi) by
// subtracting or adding 2 pi (the float 6.2831855) one turn at a time; exactly
// +-2 pi gives 0. An angle that is not finite gives 0, and so does one too
// large for a turn to change it (above about 2^27).
float WrapAngle(float a);
