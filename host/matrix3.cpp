/*
 * Builds, combines and inverts affine transforms kept as four rows of three floats, with the
 * fourth column implied as (0, 0, 0, 1). The in-place operations build an elementary matrix with a
 * free function and multiply it on the right through operator*. Inverse chooses between a cofactor
 * inverse and a pseudo-inverse taken from an affine decomposition, and works out the translation
 * last because it depends on the finished 3x3 part.
 */
#include "host/matrix3.h"

#include <algorithm>
#include <cmath>

#include "host/decomp.h"

Matrix3::Matrix3() : flags(0) { Zero(); }

Matrix3::Matrix3(BOOL init) : flags(0) {
    if (init)
        IdentityMatrix();
    else
        Zero();
}

Matrix3::Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3) : flags(0) {
    SetRow(0, row0);
    SetRow(1, row1);
    SetRow(2, row2);
    SetRow(3, row3);
}

void Matrix3::Zero() {
    for (auto& row : m)
        row[0] = row[1] = row[2] = 0.0f;
}

void Matrix3::IdentityMatrix() {
    Zero();
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

Matrix3 RotateXMatrix(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3(Point3(1, 0, 0), Point3(0, c, s), Point3(0, -s, c), Point3(0, 0, 0));
}

Matrix3 RotateYMatrix(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3(Point3(c, 0, -s), Point3(0, 1, 0), Point3(s, 0, c), Point3(0, 0, 0));
}

Matrix3 RotateZMatrix(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3(Point3(c, s, 0), Point3(-s, c, 0), Point3(0, 0, 1), Point3(0, 0, 0));
}

Matrix3 TransMatrix(const Point3& p) {
    Matrix3 r(TRUE);
    r.SetTrans(p);
    return r;
}

Matrix3 ScaleMatrix(const Point3& s) {
    return Matrix3(Point3(s.x, 0, 0), Point3(0, s.y, 0), Point3(0, 0, s.z), Point3(0, 0, 0));
}

// The new matrix is multiplied on the right, so it also acts on the translation already in row 3:
// rotating turns the position about the origin, and Scale multiplies it. The flags word ends up
// zero, because operator* returns a fresh matrix.
void Matrix3::RotateX(float angle) { *this = *this * RotateXMatrix(angle); }
void Matrix3::RotateY(float angle) { *this = *this * RotateYMatrix(angle); }
void Matrix3::RotateZ(float angle) { *this = *this * RotateZMatrix(angle); }
void Matrix3::Translate(const Point3& p) { *this = *this * TransMatrix(p); }
void Matrix3::Scale(const Point3& s) { *this = *this * ScaleMatrix(s); }

Matrix3 Matrix3::operator*(const Matrix3& b) const {
    Matrix3 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    // Only row 3 has an implied fourth component of 1, so only it picks up b's translation; the
    // axis rows are directions.
    for (int j = 0; j < 3; ++j)
        r.m[3][j] += b.m[3][j];
    return r;
}

// Exact comparison without a tolerance. The flags are ignored, and a matrix holding a NaN does not
// even equal itself.
bool Matrix3::operator==(const Matrix3& b) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != b.m[i][j])
                return false;
    return true;
}

Point3 operator*(const Point3& p, const Matrix3& a) {
    return Point3(p.x * a.m[0][0] + p.y * a.m[1][0] + p.z * a.m[2][0] + a.m[3][0],
                  p.x * a.m[0][1] + p.y * a.m[1][1] + p.z * a.m[2][1] + a.m[3][1],
                  p.x * a.m[0][2] + p.y * a.m[1][2] + p.z * a.m[2][2] + a.m[3][2]);
}

float Point3::Length() const { return std::sqrt(x * x + y * y + z * z); }

Point3 Normalize(const Point3& p) {
    float len = p.Length();
    // Written as !(len > 0) so that a NaN length is caught along with zero.
    if (!(len > 0.0f) || !std::isfinite(len))
        return Point3(0, 0, 0);
    return Point3(p.x / len, p.y / len, p.z / len);
}

// Rows are normalized one by one, so a mirrored axis stays mirrored and rows that were not
// perpendicular stay so.
void Matrix3::NoScale() {
    for (int i = 0; i < 3; ++i)
        SetRow(i, Normalize(GetRow(i)));
}

Matrix3 Inverse(const Matrix3& a) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = a.m[i][j];
    Point3 t = a.GetTrans();
    if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z))
        return Matrix3(TRUE);
    // Cofactor rows: cof[i] is the cross product of the other two rows, so
    // inverse[j][i] = cof[i][j] / det.
    double cof[3][3];
    for (int i = 0; i < 3; ++i) {
        const double* u = m[(i + 1) % 3];
        const double* v = m[(i + 2) % 3];
        cof[i][0] = u[1] * v[2] - u[2] * v[1];
        cof[i][1] = u[2] * v[0] - u[0] * v[2];
        cof[i][2] = u[0] * v[1] - u[1] * v[0];
    }
    double det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    // Comparing det with this product makes the singularity test independent of scale: a uniform
    // scale of 0.001 has det 1e-9 and volume 1e-9, a ratio of 1, so it still takes the exact
    // inverse.
    double volume = 1.0; // the largest |det| rows of these lengths can have
    for (const auto& row : m)
        volume *= std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    if (!std::isfinite(det) || !std::isfinite(volume))
        return Matrix3(TRUE);

    Matrix3 r;
    // The strict comparison sends an all-zero matrix (0 > 0) to the other branch, so det is never
    // zero in the division.
    if (std::fabs(det) > 1e-6 * volume) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[j][i] = static_cast<float>(cof[i][j] / det);
    } else {
        // Rows (nearly) linearly dependent, e.g. an axis scaled to zero: take
        // the pseudo-inverse, which undoes the matrix on the directions it
        // keeps and drops the ones it collapses. With A = U^-1 K U f R,
        // A^+ = f R^-1 U^-1 K^+ U, K^+ inverting only the non-zero factors.
        AffineParts parts;
        decomp_affine(a, &parts);
        float kmax = std::max(std::fabs(parts.k.x), std::max(std::fabs(parts.k.y), std::fabs(parts.k.z)));
        Point3 kinv;
        // Factors are judged against the largest one, and f, the sign of the decomposition, is
        // folded in here. With k = (2, 0, 1) and f = 1, kinv is (0.5, 0, 1). If all factors are
        // zero the test fails for each, so nothing is divided by zero.
        for (int i = 0; i < 3; ++i)
            kinv[i] = std::fabs(parts.k[i]) > 1e-6f * kmax ? parts.f / parts.k[i] : 0.0f;
        Matrix3 rot, stretch;
        parts.q.Conjugate().MakeMatrix(rot);
        parts.u.MakeMatrix(stretch);
        Matrix3 stretchInv;
        parts.u.Conjugate().MakeMatrix(stretchInv);
        r = rot * stretchInv * ScaleMatrix(kinv) * stretch;
    }
    // Multiplying a point by r adds row 3, so that row must be zero before t * r is taken. For a
    // scale of 2 with translation (4, 0, 0), r scales by 0.5 and the new translation is (-2, 0,
    // 0): x = 1 goes to 6, then to 3 - 2 = 1.
    r.SetTrans(Point3(0, 0, 0));
    r.SetTrans(-(t * r));
    return r;
}
