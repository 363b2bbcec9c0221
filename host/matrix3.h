// Affine 4x3 matrix of the host's geometry library. Points are row vectors:
// p * M = p.x*row0 + p.y*row1 + p.z*row2 + row3. A * B carries a point by A,
// then by B.
#pragma once

#include "host/max_types.h"
#include "host/host_export.h"
#include "host/point3.h"

class Quat;

class HOST_EXPORT Matrix3 {
public:
    float m[4][3];

    // Zero matrix with a zero flags word.
    Matrix3();
    // Identity when init is non-zero, zero otherwise.
    explicit Matrix3(BOOL init);
    Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3);

    DWORD GetFlags() const { return flags; }
    void SetFlags(DWORD f) { flags = f; }

    Point3 GetRow(int i) const { return Point3(m[i][0], m[i][1], m[i][2]); }
    void SetRow(int i, const Point3& p) {
        m[i][0] = p.x;
        m[i][1] = p.y;
        m[i][2] = p.z;
    }
    Point3 GetTrans() const { return GetRow(3); }
    void SetTrans(const Point3& p) { SetRow(3, p); }

    void IdentityMatrix();
    void Zero();
    // this = this * (rotation about the axis by the angle in radians). The X
    // rotation has rows (1,0,0), (0,cos,sin), (0,-sin,cos).
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    // this = this * (translation by p).
    void Translate(const Point3& p);
    // this = this * (scale by s per axis).
    void Scale(const Point3& s);
    // Removes scale: each axis row becomes a unit vector (a zero row stays
    // zero); rotation and translation stay.
    void NoScale();

    Matrix3 operator*(const Matrix3& b) const;
    Matrix3& operator*=(const Matrix3& b) { return *this = *this * b; }
    bool operator==(const Matrix3& b) const;

private:
    DWORD flags;
};

HOST_EXPORT Point3 operator*(const Point3& p, const Matrix3& a);
// Inverse of an affine matrix: Inverse(a) * a and a * Inverse(a) are the
// identity. A singular matrix (rows spanning less than a millionth of the
// volume their lengths allow, such as one with an axis scaled to zero) gets its
// pseudo-inverse, which undoes the directions the matrix keeps and maps the
// collapsed ones to zero. A matrix with non-finite entries gets the identity.
HOST_EXPORT Matrix3 Inverse(const Matrix3& a);
HOST_EXPORT Matrix3 RotateXMatrix(float angle);
HOST_EXPORT Matrix3 RotateYMatrix(float angle);
HOST_EXPORT Matrix3 RotateZMatrix(float angle);
HOST_EXPORT Matrix3 TransMatrix(const Point3& p);
HOST_EXPORT Matrix3 ScaleMatrix(const Point3& s);
