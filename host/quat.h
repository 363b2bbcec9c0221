// Rotation quaternion of the host's geometry library, and the conversions the
// exporter relies on.
//
// Convention: (x, y, z) = axis * sin(angle / 2), w = cos(angle / 2) is the
// right-handed rotation by angle about axis, the same sense as
// Matrix3::RotateX/Y/Z: Quat(sin(a/2), 0, 0, cos(a/2)) has the matrix
// RotateXMatrix(a). In Hamilton's algebra the rotation of a point p is
// q p q*, so the composition "a, then b" is the Hamilton product b a.
// Quaternions made from matrices have w >= 0; q and -q are the same rotation
// everywhere else.
#pragma once

#include "host/host_export.h"
#include "host/point3.h"

class Matrix3;

class HOST_EXPORT Quat {
public:
    float x, y, z, w;

    Quat() : x(0), y(0), z(0), w(1) {}
    Quat(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}
    // The rotation of an orthonormal matrix with determinant +1 (translation
    // ignored). A unit quaternion, w >= 0.
    explicit Quat(const Matrix3& m);

    // Rotation by this, then by b, like the Matrix3 product:
    // (a * b).MakeMatrix() is a.MakeMatrix() * b.MakeMatrix().
    Quat operator*(const Quat& b) const;
    Quat Conjugate() const { return Quat(-x, -y, -z, w); }
    // Rotation matrix of this quaternion (translation row zero); a quaternion
    // that is not unit is normalised first, a zero one gives the identity.
    void MakeMatrix(Matrix3& mat) const;
};

// Spherical interpolation from a (t = 0) to b (t = 1), along the shorter arc
// (so the end at t = 1 may be -b). Unit quaternions in, unit quaternion out.
HOST_EXPORT Quat Slerp(const Quat& a, const Quat& b, float t);

// Euler angles in radians, XYZ order: rotating about X by ang[0] (in the sense
// of Matrix3::RotateX), then about Y by ang[1], then about Z by ang[2] gives q:
// RotateXMatrix(ang[0]) * RotateYMatrix(ang[1]) * RotateZMatrix(ang[2]) is q's
// matrix. ang[0] and ang[2] lie in [-pi, pi], ang[1] in [-pi/2, pi/2]. At
// gimbal lock (ang[1] = +-pi/2) only ang[0] -+ ang[2] is fixed; ang[2] is then 0.
HOST_EXPORT void QuatToEuler(const Quat& q, float* ang);
// The inverse of QuatToEuler.
HOST_EXPORT void EulerToQuat(const float* ang, Quat& q);
