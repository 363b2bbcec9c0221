// Double-precision affine transforms and quaternions for skeleton posing.
#include "import/posing/source_transform.h"

#include <cmath>

Affine AffineFromRows(const float* rows12) {
    Affine a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            a.m[r][c] = rows12[r * 4 + c];
    return a;
}

void AffineToRows(const Affine& a, float* rows12) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows12[r * 4 + c] = static_cast<float>(a.m[r][c]);
}

Affine operator*(const Affine& a, const Affine& b) {
    Affine p;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
            // The unstored fourth row is 0 0 0 1, so a's translation enters the last column only.
            if (c == 3)
                sum += a.m[r][3];
            p.m[r][c] = sum;
        }
    }
    return p;
}

Vec3d Apply(const Affine& a, const Vec3d& p) {
    Vec3d q{};
    for (int r = 0; r < 3; ++r)
        q[r] = a.m[r][0] * p[0] + a.m[r][1] * p[1] + a.m[r][2] * p[2] + a.m[r][3];
    return q;
}

// Divides the cofactors by the determinant: c00 to c02 belong to the first row and go into the
// first column, because the inverse takes them transposed.
Affine Inverse(const Affine& a) {
    const double(*m)[4] = a.m;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // Written as a negation so that a NaN determinant also returns the identity.
    if (!(std::fabs(det) > 1e-300))
        return Affine{};
    Affine inv;
    const double s = 1.0 / det;
    inv.m[0][0] = c00 * s;
    inv.m[1][0] = c01 * s;
    inv.m[2][0] = c02 * s;
    inv.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s;
    inv.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * s;
    inv.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * s;
    inv.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s;
    inv.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * s;
    inv.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * s;
    // The inverse translation is the old one carried through the inverted 3 x 3 part and negated:
    // p' = 2p + 6 turns into p = 0.5p' - 3.
    for (int r = 0; r < 3; ++r)
        inv.m[r][3] = -(inv.m[r][0] * m[0][3] + inv.m[r][1] * m[1][3] + inv.m[r][2] * m[2][3]);
    return inv;
}

Quatd Normalized(const Quatd& q) {
    const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // A quaternion of zero or NaN length has no direction to keep and becomes the identity
    // rotation.
    if (!(n > 0))
        return Quatd{};
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

Affine RotationMatrix(const Quatd& in) {
    // The formulas below hold for unit quaternions only.
    const Quatd q = Normalized(in);
    Affine a;
    a.m[0][0] = 1 - 2 * (q.y * q.y + q.z * q.z);
    a.m[0][1] = 2 * (q.x * q.y - q.z * q.w);
    a.m[0][2] = 2 * (q.x * q.z + q.y * q.w);
    a.m[1][0] = 2 * (q.x * q.y + q.z * q.w);
    a.m[1][1] = 1 - 2 * (q.x * q.x + q.z * q.z);
    a.m[1][2] = 2 * (q.y * q.z - q.x * q.w);
    a.m[2][0] = 2 * (q.x * q.z - q.y * q.w);
    a.m[2][1] = 2 * (q.y * q.z + q.x * q.w);
    a.m[2][2] = 1 - 2 * (q.x * q.x + q.y * q.y);
    return a;
}

// Shepperd's method: the largest of the four squares decides the division.
Quatd RotationOf(const Affine& a) {
    const double(*m)[4] = a.m;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    Quatd q;
    // Each branch takes the root of a sum that its test keeps well above zero, so the division by
    // s is stable. A half turn about x has the diagonal 1, -1, -1 and trace -1: the second branch
    // gets s = 4, x = 1 and w = 0.
    if (trace > 0) {
        const double s = 0.5 / std::sqrt(trace + 1.0);
        q = {0.25 / s, (m[2][1] - m[1][2]) * s, (m[0][2] - m[2][0]) * s, (m[1][0] - m[0][1]) * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        q = {(m[2][1] - m[1][2]) / s, 0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s};
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s};
    }
    return Normalized(q);
}

Affine ComposeTRS(const Vec3d& translation, const Quatd& rotation, const Vec3d& scale) {
    Affine a = RotationMatrix(rotation);
    // Scaling columns, not rows, makes the scale act before the rotation.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            a.m[r][c] *= scale[c];
        a.m[r][3] = translation[r];
    }
    return a;
}

namespace {

double Length(const Vec3d& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

} // namespace

double Determinant(const Affine& a) {
    const double(*m)[4] = a.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

void DecomposeTRS(const Affine& a, Vec3d* translation, Quatd* rotation, Vec3d* scale) {
    Vec3d s{Length(a.Axis(0)), Length(a.Axis(1)), Length(a.Axis(2))};
    // Lengths lose the sign, so a mirror is always booked on x, whichever axis was flipped; the
    // rotation absorbs the difference. The diagonal 1, -2, 1 gives scale -1, 2, 1 and a half turn
    // about z, which multiply back to the same matrix.
    if (Determinant(a) < 0)
        s[0] = -s[0];
    Affine r = a;
    for (int c = 0; c < 3; ++c) {
        // An axis of zero length cannot be divided and takes the unit axis instead; ComposeTRS
        // multiplies that column by 0 again.
        for (int row = 0; row < 3; ++row)
            r.m[row][c] = s[c] != 0 ? a.m[row][c] / s[c] : (row == c ? 1.0 : 0.0);
    }
    // Each output may be null when the caller does not need that part.
    if (translation)
        *translation = a.Translation();
    if (rotation)
        *rotation = RotationOf(r);
    if (scale)
        *scale = s;
}

// Unlike DecomposeTRS, this divides by positive lengths, so a mirror stays in the axes. A zero
// axis stays zero, and the translation is kept.
Affine WithoutScale(const Affine& a) {
    Affine r = a;
    for (int c = 0; c < 3; ++c) {
        const double length = Length(a.Axis(c));
        for (int row = 0; row < 3; ++row)
            r.m[row][c] = length > 0 ? a.m[row][c] / length : 0.0;
    }
    return r;
}

Quatd Slerp(const Quatd& a, const Quatd& bIn, double t) {
    Quatd b = bIn;
    double cosom = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation; flipping b when the dot product is negative picks the
    // shorter arc.
    if (cosom < 0) {
        cosom = -cosom;
        b = {-b.w, -b.x, -b.y, -b.z};
    }
    double sclp, sclq;
    // Near a cosine of 1 sinom approaches 0 and cannot be divided by. The linear branch also
    // catches a cosine that rounding pushed just above 1, for which acos would give NaN.
    if (1.0 - cosom > 0.0001) {
        const double omega = std::acos(cosom);
        const double sinom = std::sin(omega);
        sclp = std::sin((1.0 - t) * omega) / sinom;
        sclq = std::sin(t * omega) / sinom;
    } else {
        sclp = 1.0 - t;
        sclq = t;
    }
    // A linear blend of unit quaternions falls short of unit length, so the result is normalized
    // again.
    return Normalized(
        {sclp * a.w + sclq * b.w, sclp * a.x + sclq * b.x, sclp * a.y + sclq * b.y, sclp * a.z + sclq * b.z});
}

double Distance(const Vec3d& a, const Vec3d& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Comparisons with NaN are false, so this one test turns away NaN and infinities along with large
// values.
bool Usable(double v) { return std::fabs(v) <= kLargestUsable; }

bool Usable(const Vec3d& v) { return Usable(v[0]) && Usable(v[1]) && Usable(v[2]); }

bool Usable(const Quatd& q) { return Usable(q.w) && Usable(q.x) && Usable(q.y) && Usable(q.z); }

bool Usable(const Affine& a) {
    for (const auto& row : a.m)
        for (double v : row)
            if (!Usable(v))
                return false;
    return true;
}

// Looser than Usable: an entry of 1e200 passes here but not there.
bool IsFinite(const Affine& a) {
    for (const auto& row : a.m)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// With no points the answer rests on the transform alone.
bool PlaceableInFloats(const Affine& a, const std::vector<std::array<float, 3>>& points) {
    if (!Usable(a))
        return false;
    for (const auto& p : points) {
        for (const auto& row : a.m) {
            // Summing magnitudes bounds each partial sum whatever the signs: terms of 6e29 and
            // -6e29 cancel to 0, yet the bound is 1.2e30 and the point is refused. A NaN
            // coordinate makes the bound NaN, which Usable refuses too.
            const double bound =
                std::fabs(row[0] * p[0]) + std::fabs(row[1] * p[1]) + std::fabs(row[2] * p[2]) + std::fabs(row[3]);
            if (!Usable(bound))
                return false;
        }
    }
    return true;
}
