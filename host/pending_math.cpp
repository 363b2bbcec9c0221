// Placeholders until the geometry library's decompositions land.
#include "host/decomp.h"

// Computes nothing: Inverse and Slerp hand back their first argument and the quaternion product
// its right operand, while the quaternion conversions give an identity or zero angles whatever the
// input.
void Matrix3::NoScale() {}
Matrix3 Inverse(const Matrix3& a) { return a; }
Quat::Quat(const Matrix3&) : x(0), y(0), z(0), w(1) {}
Quat Quat::operator*(const Quat& b) const { return b; }
void Quat::MakeMatrix(Matrix3& mat) const { mat.IdentityMatrix(); }
Quat Slerp(const Quat& a, const Quat&, float) { return a; }
void QuatToEuler(const Quat&, float* ang) { ang[0] = ang[1] = ang[2] = 0; }
void EulerToQuat(const float*, Quat& q) { q = Quat(); }
void decomp_affine(Matrix3, AffineParts* parts) { *parts = AffineParts(); }
