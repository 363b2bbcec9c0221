// Three-component vector of the host's geometry library.
#pragma once

#include "host/host_export.h"

class HOST_EXPORT Point3 {
public:
    float x, y, z;

    Point3() {} // unset, as the host's
    Point3(float X, float Y, float Z) : x(X), y(Y), z(Z) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Point3 operator-() const { return Point3(-x, -y, -z); }
    Point3 operator+(const Point3& b) const { return Point3(x + b.x, y + b.y, z + b.z); }
    Point3 operator-(const Point3& b) const { return Point3(x - b.x, y - b.y, z - b.z); }
    Point3 operator*(float f) const { return Point3(x * f, y * f, z * f); }
    Point3 operator/(float f) const { return Point3(x / f, y / f, z / f); }
    Point3& operator+=(const Point3& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Point3& operator-=(const Point3& b) {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    bool operator==(const Point3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Point3& b) const { return !(*this == b); }

    // Cross product.
    Point3 operator^(const Point3& b) const { return Point3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
    // Dot product.
    float operator%(const Point3& b) const { return x * b.x + y * b.y + z * b.z; }

    float Length() const;
    float LengthSquared() const { return x * x + y * y + z * z; }
};

inline Point3 operator*(float f, const Point3& p) { return p * f; }

// Unit vector of p's direction; the zero vector for a zero (or non-finite
// length) vector, never NaN.
HOST_EXPORT Point3 Normalize(const Point3& p);
