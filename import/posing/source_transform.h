// Affine transforms and rotations in the source's convention, in double
// precision, for posing skeletons: column vectors (p' = M p), matrices
// row-major with the translation in the last column, like assimp's. A product
// a * b carries a point by b first, then by a. Quaternions are (w, x, y, z) in
// assimp's sense.
#pragma once

#include <array>
#include <vector>

using Vec3d = std::array<double, 3>;

struct Quatd {
    double w = 1, x = 0, y = 0, z = 0;
};

struct Affine {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    Vec3d Translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    Vec3d Axis(int i) const { return {m[0][i], m[1][i], m[2][i]}; } // image of axis i
};

// From the 12 floats of a SourceMatrix-shaped array, and back (rounded to
// floats).
Affine AffineFromRows(const float* rows12);
void AffineToRows(const Affine& a, float* rows12);

Affine operator*(const Affine& a, const Affine& b);
Vec3d Apply(const Affine& a, const Vec3d& p);
// The inverse of an affine transform; the identity for a singular one.
Affine Inverse(const Affine& a);

// Translation, then rotation, then scale, applied to a point in the order
// scale, rotation, translation: T * R * S.
Affine ComposeTRS(const Vec3d& translation, const Quatd& rotation, const Vec3d& scale);
// The parts of a transform without shear: translation, the rotation of its
// axes made unit length, and their lengths (a mirrored transform gets a
// negative x scale). The inverse of ComposeTRS.
void DecomposeTRS(const Affine& a, Vec3d* translation, Quatd* rotation, Vec3d* scale);
// The transform with each axis made unit length, as the host's
// Matrix3::NoScale does it (in the host's row convention, its rows).
Affine WithoutScale(const Affine& a);

Quatd Normalized(const Quatd& q);
Affine RotationMatrix(const Quatd& q);
// The rotation of an orthonormal matrix (translation and scale ignored).
Quatd RotationOf(const Affine& a);
// assimp's aiQuaternion::Interpolate: the shorter arc, linear when the two
// are within a small angle of each other.
Quatd Slerp(const Quatd& a, const Quatd& b, double t);

double Distance(const Vec3d& a, const Vec3d& b);

// The largest magnitude handed on to the host: the exporter computes in
// floats, with products and sums of a few such numbers (a rotation's
// entries at most 1), which then stay far within a float's range.
const double kLargestUsable = 1e30;

// Whether every number is finite and at most kLargestUsable in magnitude.
bool Usable(double v);
bool Usable(const Vec3d& v);
bool Usable(const Quatd& q);
bool Usable(const Affine& a);
// Whether every number is finite.
bool IsFinite(const Affine& a);

// Whether the exporter can place these points by this transform in floats:
// every product and sum on the way stays at most kLargestUsable.
bool PlaceableInFloats(const Affine& a, const std::vector<std::array<float, 3>>& points);
// The determinant of the transform's 3 x 3 part (negative: it mirrors).
double Determinant(const Affine& a);
