// Rotation quaternions: conversion to and from rotation matrices and XYZ Euler
// angles, composition and spherical interpolation. The conventions are set out
// in quat.h; the matrix conversion is Shepperd's (choose the largest of w, x,
// y, z to divide by), the Euler extraction works on the quaternion's matrix in
// double so that it stays accurate close to gimbal lock.
#include "host/quat.h"

#include <cmath>

#include "host/matrix3.h"

namespace {

// Row-vector rotation matrix of a quaternion, in double; any non-zero length
// is allowed (the quaternion is treated as normalised).
void RotationRows(const Quat& q, double r[3][3]) {
    double x = q.x, y = q.y, z = q.z, w = q.w;
    double n = x * x + y * y + z * z + w * w;
    double s = n > 0.0 && std::isfinite(n) ? 2.0 / n : 0.0;
    double xx = s * x * x, yy = s * y * y, zz = s * z * z;
    double xy = s * x * y, xz = s * x * z, yz = s * y * z;
    double xw = s * x * w, yw = s * y * w, zw = s * z * w;
    // The matrix laid out as it reads.
    // clang-format off
    r[0][0] = 1.0 - (yy + zz); r[0][1] = xy + zw;         r[0][2] = xz - yw;
    r[1][0] = xy - zw;         r[1][1] = 1.0 - (xx + zz); r[1][2] = yz + xw;
    r[2][0] = xz + yw;         r[2][1] = yz - xw;         r[2][2] = 1.0 - (xx + yy);
    // clang-format on
}

} // namespace

Quat::Quat(const Matrix3& mat) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = mat.m[i][j];
    // The matrix is the transpose of the column-vector rotation, hence the
    // order of the differences below (m[1][2] - m[2][1] and so on).
    double qx, qy, qz, qw;
    double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0) {
        double s = 0.5 / std::sqrt(trace + 1.0);
        qw = 0.25 / s;
        qx = (m[1][2] - m[2][1]) * s;
        qy = (m[2][0] - m[0][2]) * s;
        qz = (m[0][1] - m[1][0]) * s;
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        qx = 0.5 * std::sqrt(std::fmax(0.0, 1.0 + m[0][0] - m[1][1] - m[2][2]));
        double s = qx > 0.0 ? 0.25 / qx : 0.0;
        qw = (m[1][2] - m[2][1]) * s;
        qy = (m[0][1] + m[1][0]) * s;
        qz = (m[0][2] + m[2][0]) * s;
    } else if (m[1][1] >= m[2][2]) {
        qy = 0.5 * std::sqrt(std::fmax(0.0, 1.0 - m[0][0] + m[1][1] - m[2][2]));
        double s = qy > 0.0 ? 0.25 / qy : 0.0;
        qw = (m[2][0] - m[0][2]) * s;
        qx = (m[0][1] + m[1][0]) * s;
        qz = (m[1][2] + m[2][1]) * s;
    } else {
        qz = 0.5 * std::sqrt(std::fmax(0.0, 1.0 - m[0][0] - m[1][1] + m[2][2]));
        double s = qz > 0.0 ? 0.25 / qz : 0.0;
        qw = (m[0][1] - m[1][0]) * s;
        qx = (m[0][2] + m[2][0]) * s;
        qy = (m[1][2] + m[2][1]) * s;
    }
    // A matrix that is only nearly orthonormal gives a nearly unit quaternion.
    double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (!(n > 0.0) || !std::isfinite(n)) {
        x = y = z = 0.0f;
        w = 1.0f;
        return;
    }
    if (qw < 0.0)
        n = -n;
    x = static_cast<float>(qx / n);
    y = static_cast<float>(qy / n);
    z = static_cast<float>(qz / n);
    w = static_cast<float>(qw / n);
}

Quat Quat::operator*(const Quat& b) const {
    // Hamilton product b (x) this: this rotation acts first.
    const Quat& a = *this;
    return Quat(b.w * a.x + a.w * b.x + b.y * a.z - b.z * a.y, b.w * a.y + a.w * b.y + b.z * a.x - b.x * a.z,
                b.w * a.z + a.w * b.z + b.x * a.y - b.y * a.x, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z);
}

void Quat::MakeMatrix(Matrix3& mat) const {
    double r[3][3];
    RotationRows(*this, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            mat.m[i][j] = static_cast<float>(r[i][j]);
    mat.SetTrans(Point3(0, 0, 0));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    double cosom = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    // q and -q are the same rotation; going to whichever is nearer takes the
    // shorter arc.
    double sign = 1.0;
    if (cosom < 0.0) {
        cosom = -cosom;
        sign = -1.0;
    }
    double s0, s1;
    bool renormalise = false;
    if (cosom < 1.0 - 1e-6) {
        double omega = std::acos(cosom);
        double sinom = std::sin(omega);
        s0 = std::sin((1.0 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        // Nearly equal: sin(omega) would vanish; the straight line is as good.
        s0 = 1.0 - t;
        s1 = t;
        renormalise = true;
    }
    s1 *= sign;
    double r[4] = {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
    if (renormalise) {
        double n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
        if (n > 0.0)
            for (double& c : r)
                c /= n;
    }
    return Quat(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]), static_cast<float>(r[3]));
}

void QuatToEuler(const Quat& q, float* ang) {
    double n = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    if (!(n > 0.0) || !std::isfinite(n)) {
        ang[0] = ang[1] = ang[2] = 0.0f;
        return;
    }
    // m = RotateX(x) * RotateY(y) * RotateZ(z) has row 0 = (cy cz, cy sz, -sy),
    // m[1][2] = sx cy and m[2][2] = cx cy.
    double m[3][3];
    RotationRows(q, m);
    double cy = std::hypot(m[0][0], m[0][1]);
    double x, y = std::atan2(-m[0][2], cy), z;
    if (cy > 1e-9) {
        x = std::atan2(m[1][2], m[2][2]);
        z = std::atan2(m[0][1], m[0][0]);
    } else {
        // Gimbal lock: only x - z (y = +pi/2) or x + z (y = -pi/2) is
        // determined. Taking z = 0 leaves m[2][1] = -sx and m[1][1] = cx.
        x = std::atan2(-m[2][1], m[1][1]);
        z = 0.0;
    }
    ang[0] = static_cast<float>(x);
    ang[1] = static_cast<float>(y);
    ang[2] = static_cast<float>(z);
}

void EulerToQuat(const float* ang, Quat& q) {
    Quat qx(std::sin(ang[0] * 0.5f), 0, 0, std::cos(ang[0] * 0.5f));
    Quat qy(0, std::sin(ang[1] * 0.5f), 0, std::cos(ang[1] * 0.5f));
    Quat qz(0, 0, std::sin(ang[2] * 0.5f), std::cos(ang[2] * 0.5f));
    q = qx * qy * qz;
}
