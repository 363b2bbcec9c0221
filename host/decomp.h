// Polar decomposition of an affine matrix (Shoemake, Graphics Gems IV).
#pragma once

#include "host/matrix3.h"
#include "host/host_export.h"
#include "host/quat.h"

struct AffineParts {
    Point3 t; // translation
    Quat q;   // essential rotation: the rotation closest to the matrix (up to f)
    Quat u;   // stretch rotation: its matrix's rows are the stretch axes
    Point3 k; // stretch factors along those axes
    float f;  // sign of the determinant (+1 or -1; +1 for a singular matrix)
};

// As Matrix3 products, which carry a point by the left factor first:
//   A = U^-1 * K * U * F * R * T
// with U = u's matrix, K = ScaleMatrix(k), F = f times the identity,
// R = q's matrix, T = TransMatrix(t). So the stretch acts first, then the
// rotation, then the translation. R is the orthogonal polar factor of A's 3x3
// part (times f); a pure rotation gives R = A, a rotation times a uniform scale
// (on either side) gives that rotation. A singular 3x3 part gets one of its
// polar factors, a rotation; non-finite entries give no rotation or stretch.
HOST_EXPORT void decomp_affine(Matrix3 A, AffineParts* parts);
