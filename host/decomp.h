// Polar decomposition of an affine matrix (Shoemake, Graphics Gems IV).
#pragma once

#include "host/matrix3.h"
#include "host/quat.h"

struct AffineParts {
    Point3 t; // translation
    Quat q;   // essential rotation: the rotation closest to the matrix
    Quat u;   // stretch rotation
    Point3 k; // stretch factors
    float f;  // sign of the determinant (+1 or -1)
};

// A = T F R U K U^-1 with T translation, F the sign, R = q, U = u, K = k.
void decomp_affine(Matrix3 A, AffineParts* parts);
