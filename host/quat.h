// Rotation quaternion of the host's geometry library, and the conversions the
// exporter relies on.
#pragma once

#include "host/point3.h"

class Matrix3;

class Quat {
public:
    float x, y, z, w;

    Quat() : x(0), y(0), z(0), w(1) {}
    Quat(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}
    // The rotation part of an orthonormal matrix.
    explicit Quat(const Matrix3& m);

    Quat operator*(const Quat& b) const; // rotation by this, then by b
    Quat Conjugate() const { return Quat(-x, -y, -z, w); }
    // Rotation matrix of this quaternion (translation row zero).
    void MakeMatrix(Matrix3& mat) const;
};

// Spherical interpolation from a (t = 0) to b (t = 1), along the shorter arc.
Quat Slerp(const Quat& a, const Quat& b, float t);

// Euler angles in radians, XYZ order: rotating about X by ang[0] (in the sense
// of Matrix3::RotateX), then about Y by ang[1], then about Z by ang[2] gives q.
void QuatToEuler(const Quat& q, float* ang);
// The inverse of QuatToEuler.
void EulerToQuat(const float* ang, Quat& q);
