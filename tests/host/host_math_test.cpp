// The host geometry library: Euler conversions, polar decomposition, inverse,
// NoScale, Normalize and Slerp.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>

#include "host/decomp.h"
#include "host/matrix3.h"
#include "host/quat.h"

namespace {

const float kHalfPi = 1.5707964f; // float(pi/2), a little above pi/2

// Largest absolute difference over the leading rows. The default of four takes in the translation
// row; three would compare the linear part alone.
float MaxDiff(const Matrix3& a, const Matrix3& b, int rows = 4) {
    float d = 0.0f;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < 3; ++j)
            d = std::max(d, std::fabs(a.m[i][j] - b.m[i][j]));
    return d;
}

// Points are row vectors multiplied from the left, so the leftmost factor acts first: x, then y,
// then z.
Matrix3 EulerMatrix(const float* ang) { return RotateXMatrix(ang[0]) * RotateYMatrix(ang[1]) * RotateZMatrix(ang[2]); }

Matrix3 QuatMatrix(const Quat& q) {
    Matrix3 m;
    q.MakeMatrix(m);
    return m;
}

// Same rotation: q == r or q == -r.
float QuatDistance(const Quat& q, const Quat& r) {
    // Both signs are measured as a sum of component differences and the smaller one counts, since
    // a quaternion and its negative turn points alike.
    float plus = std::fabs(q.x - r.x) + std::fabs(q.y - r.y) + std::fabs(q.z - r.z) + std::fabs(q.w - r.w);
    float minus = std::fabs(q.x + r.x) + std::fabs(q.y + r.y) + std::fabs(q.z + r.z) + std::fabs(q.w + r.w);
    return std::min(plus, minus);
}

// The remainder brings the difference into -pi to pi, so angles either side of the wrap count as
// close: 3.1 and -3.1 are about 0.083 apart, not 6.2.
float AngleDiff(float a, float b) { return std::fabs(std::remainder(a - b, 6.283185307179586)); }

// A random rotation (from Eigen, independent of the code under test), a scale
// of random magnitude and signs, a random shear, and a translation.
Matrix3 RandomAffine(std::mt19937& rng) {
    // Scale magnitudes start at 0.3, which keeps the matrix well away from singular so that its
    // inverse and rotation are well determined.
    std::uniform_real_distribution<double> unit(-1.0, 1.0), mag(0.3, 3.0), angle(-3.14159, 3.14159);
    Eigen::Vector3d axis(unit(rng), unit(rng), unit(rng));
    Eigen::Matrix3d rot = Eigen::AngleAxisd(angle(rng), axis.normalized()).toRotationMatrix();
    // Only the x factor can be negative, so about half of the matrices mirror.
    Eigen::Matrix3d scale = Eigen::Vector3d(mag(rng) * (unit(rng) < 0 ? -1 : 1), mag(rng), mag(rng)).asDiagonal();
    Eigen::Matrix3d shear = Eigen::Matrix3d::Identity();
    // With ones on the diagonal and entries only above it, the shear has determinant 1 and leaves
    // the mirroring to the scale.
    shear(0, 1) = 0.5 * unit(rng);
    shear(0, 2) = 0.5 * unit(rng);
    shear(1, 2) = 0.5 * unit(rng);
    // Read for row vectors: shear first, then scale, then rotation.
    Eigen::Matrix3d a = shear * scale * rot;
    Matrix3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = static_cast<float>(a(i, j));
    m.SetTrans(Point3(float(10 * unit(rng)), float(10 * unit(rng)), float(10 * unit(rng))));
    return m;
}

// Drops the translation row and widens to double, so the Eigen side of a check adds no float
// rounding of its own.
Eigen::Matrix3d Linear(const Matrix3& m) {
    Eigen::Matrix3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = m.m[i][j];
    return r;
}

} // namespace

TEST(HostMath, RotateXQuarterTurnBackMapsYToMinusZ) {
    Matrix3 m(TRUE);
    m.RotateX(-1.5707964f);
    // y = 2 lands on -z and z = 3 lands on +y, so (1, 2, 3) becomes (1, 3, -2).
    Point3 p = Point3(1, 2, 3) * m;
    EXPECT_NEAR(p.x, 1.0f, 1e-7f);
    EXPECT_NEAR(p.y, 3.0f, 1e-7f * 3);
    EXPECT_NEAR(p.z, -2.0f, 1e-7f * 3);
    EXPECT_NEAR(m.m[1][2], -1.0f, 1e-7f);
    EXPECT_NEAR(m.m[2][1], 1.0f, 1e-7f);
    EXPECT_NEAR(m.m[1][1], 0.0f, 1e-7f);
}

TEST(HostMath, EulerAnglesRoundTripThroughQuat) {
    // Ordinary angles, x and z close to the wrap at pi, single-axis turns, and y within 1e-4 of a
    // quarter turn or on it, in both directions.
    const float cases[][3] = {
        {0, 0, 0},
        {0.3f, -0.7f, 1.2f},
        {-2.5f, 1.0f, 3.0f},
        {3.1f, 0.2f, -3.1f},
        {1.5f, -1.4f, 0.1f},
        {-0.2f, 1.5f, -2.9f},
        {0, 0.9f, 0},
        {2.0f, 0, 0},
        {1.0f, kHalfPi - 1e-4f, -0.5f},
        {1.0f, -(kHalfPi - 1e-4f), 0.5f},
        {0.4f, kHalfPi, 0.9f},
        {0.4f, -kHalfPi, -0.9f},
        {0, kHalfPi, 0},
    };
    for (const auto& ang : cases) {
        SCOPED_TRACE(testing::Message() << ang[0] << ", " << ang[1] << ", " << ang[2]);
        Matrix3 m = EulerMatrix(ang);
        Quat q(m);
        EXPECT_LT(MaxDiff(QuatMatrix(q), m), 1e-6f);
        Quat fromEuler;
        // The direct conversion has to agree with the route through the matrix.
        EulerToQuat(ang, fromEuler);
        EXPECT_LT(QuatDistance(fromEuler, q), 1e-6f);

        float back[3];
        QuatToEuler(q, back);
        // Compared as matrices, because near gimbal lock different angle triples describe the same
        // rotation.
        EXPECT_LT(MaxDiff(EulerMatrix(back), m), 2e-6f);
        // Angles are compared one by one only away from the lock: y = 1.5 has a cosine of about
        // 0.07 and qualifies, 1e-4 short of a quarter turn does not.
        if (std::cos(ang[1]) > 1e-2f) {
            for (int i = 0; i < 3; ++i)
                EXPECT_LT(AngleDiff(back[i], ang[i]), 1e-5f) << i;
        } else {
            // Near and at gimbal lock only x - z (y > 0) or x + z (y < 0) is
            // well determined.
            float s = ang[1] > 0 ? -1.0f : 1.0f;
            // The tolerance is coarse because the sine is flat here: 1e-4 off the quarter turn
            // changes it by about 5e-9, less than a float near 1 can show.
            EXPECT_NEAR(back[1], ang[1], 2e-4f);
            // For x = 0.4, y = pi/2, z = 0.9 the fixed quantity is x - z = -0.5, so a result of x
            // = -0.5, z = 0 would pass too.
            EXPECT_LT(AngleDiff(back[0] + s * back[2], ang[0] + s * ang[2]), 1e-5f);
        }
    }
}

TEST(HostMath, QuatProductComposesLikeMatrices) {
    const float a[3] = {0.3f, -1.1f, 2.0f}, b[3] = {-2.2f, 0.4f, 0.9f};
    Quat qa, qb;
    EulerToQuat(a, qa);
    EulerToQuat(b, qb);
    // The left quaternion acts first, the same order as the matrix product.
    EXPECT_LT(MaxDiff(QuatMatrix(qa * qb), EulerMatrix(a) * EulerMatrix(b)), 1e-6f);
    EXPECT_LT(QuatDistance(Quat(EulerMatrix(a) * EulerMatrix(b)), qa * qb), 1e-6f);
}

TEST(HostMath, DecompAffineRotationIsThePolarFactor) {
    std::mt19937 rng(1234);
    int negative = 0;
    for (int n = 0; n < 300; ++n) {
        SCOPED_TRACE(n);
        Matrix3 a = RandomAffine(rng);
        Eigen::Matrix3d lin = Linear(a);
        Eigen::JacobiSVD<Eigen::Matrix3d> svd(lin, Eigen::ComputeFullU | Eigen::ComputeFullV);
        // With A = U S V^T, the product U V^T is the orthogonal polar factor, found here
        // independently of decomp_affine.
        Eigen::Matrix3d polar = svd.matrixU() * svd.matrixV().transpose();
        float sign = polar.determinant() < 0 ? -1.0f : 1.0f;
        negative += sign < 0;
        // Negating a 3x3 matrix flips its determinant's sign, so a mirroring factor becomes a
        // proper rotation and the sign is left for parts.f.
        polar *= sign;

        AffineParts parts;
        decomp_affine(a, &parts);
        Matrix3 r = QuatMatrix(parts.q);
        EXPECT_LT((Linear(r) - polar).cwiseAbs().maxCoeff(), 1e-4);
        EXPECT_EQ(parts.f, sign);

        // The parts put back together give the matrix again.
        Matrix3 u = QuatMatrix(parts.u), uInv = QuatMatrix(parts.u.Conjugate());
        Matrix3 f = ScaleMatrix(Point3(parts.f, parts.f, parts.f));
        // In row vector order: turn into the stretch axes, stretch by k, turn back, flip, rotate,
        // translate.
        Matrix3 rebuilt = uInv * ScaleMatrix(parts.k) * u * f * r * TransMatrix(parts.t);
        EXPECT_LT(MaxDiff(rebuilt, a), 1e-4f);
    }
    // Makes sure the mirrored case was really exercised.
    EXPECT_GT(negative, 50);
}

TEST(HostMath, DecompAffineOfScaledRotationIsTheRotation) {
    const float ang[3] = {0.7f, -0.4f, 2.1f};
    Matrix3 rot = EulerMatrix(ang);
    Quat expected(rot);
    // The checks below pick cases by index, 3 for the mirrored one and 6 for the two collapsed
    // axes, so keep the order.
    const Matrix3 cases[] = {
        rot,
        ScaleMatrix(Point3(2.5f, 2.5f, 2.5f)) * rot,
        rot * ScaleMatrix(Point3(0.1f, 0.1f, 0.1f)),
        ScaleMatrix(Point3(-3, -3, -3)) * rot,
        ScaleMatrix(Point3(1, 2, 3)) * rot, // stretch along the local axes
        ScaleMatrix(Point3(1, 1, 0)) * rot, // a collapsed axis
        ScaleMatrix(Point3(0, 4, 0)) * rot, // two collapsed axes
    };
    for (size_t n = 0; n < sizeof(cases) / sizeof(cases[0]); ++n) {
        SCOPED_TRACE(n);
        Matrix3 a = cases[n];
        a.SetTrans(Point3(5, -6, 7));
        AffineParts parts;
        decomp_affine(a, &parts);
        if (n == 6) { // only the kept axis is determined
            Point3 kept = Point3(0, 1, 0) * QuatMatrix(parts.q);
            Point3 want = rot.GetRow(1);
            EXPECT_LT((kept - want).Length(), 1e-5f);
        } else {
            // With one axis collapsed the rotation is still determined: two rows and the
            // handedness give the third.
            EXPECT_LT(QuatDistance(parts.q, expected), 1e-5f);
        }
        // Scaling by -3 on all axes comes out as a flip with the rotation unchanged; a collapsed
        // axis makes the determinant zero, which counts as positive.
        EXPECT_EQ(parts.f, n == 3 ? -1.0f : 1.0f);
        EXPECT_EQ(parts.t, Point3(5, -6, 7));
    }
}

TEST(HostMath, InverseTimesMatrixIsIdentity) {
    std::mt19937 rng(99);
    Matrix3 identity(TRUE);
    for (int n = 0; n < 100; ++n) {
        Matrix3 a = RandomAffine(rng);
        Matrix3 inv = Inverse(a);
        EXPECT_LT(MaxDiff(inv * a, identity), 1e-4f) << n;
        EXPECT_LT(MaxDiff(a * inv, identity), 1e-4f) << n;
    }
}

TEST(HostMath, InverseOfSingularMatrixIsItsPseudoInverse) {
    const float ang[3] = {0.2f, 1.1f, -0.6f};
    // One collapsed axis, the zero matrix, and two parallel rows without any zero row.
    const Matrix3 cases[] = {
        ScaleMatrix(Point3(2, 3, 0)) * EulerMatrix(ang),
        ScaleMatrix(Point3(0, 0, 0)),
        Matrix3(Point3(1, 2, 3), Point3(2, 4, 6), Point3(0, 1, 0), Point3(0, 0, 0)),
    };
    for (size_t n = 0; n < sizeof(cases) / sizeof(cases[0]); ++n) {
        Matrix3 a = cases[n];
        a.SetTrans(Point3(1, 2, 3));
        Matrix3 inv = Inverse(a);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                ASSERT_TRUE(std::isfinite(inv.m[i][j])) << n;
        // Moore-Penrose: A A+ A = A, A+ A A+ = A+ (on the 3x3 parts).
        Eigen::Matrix3d l = Linear(a), li = Linear(inv);
        EXPECT_LT((l * li * l - l).cwiseAbs().maxCoeff(), 1e-5) << n;
        EXPECT_LT((li * l * li - li).cwiseAbs().maxCoeff(), 1e-5) << n;
        // The translation is undone: the image of the origin goes back to it.
        EXPECT_LT((a.GetTrans() * inv).Length(), 1e-5f) << n;
    }
}

TEST(HostMath, NoScaleKeepsRotationAndTranslation) {
    const float ang[3] = {-1.3f, 0.5f, 2.4f};
    Matrix3 rot = EulerMatrix(ang);
    // Scaling ahead of the rotation stretches its rows, here to lengths 2, 0.25 and 7, so bringing
    // each row back to unit length restores the rotation.
    Matrix3 a = ScaleMatrix(Point3(2.0f, 0.25f, 7.0f)) * rot;
    a.SetTrans(Point3(4, 5, -6));
    a.NoScale();
    Matrix3 want = rot;
    want.SetTrans(Point3(4, 5, -6));
    EXPECT_LT(MaxDiff(a, want), 1e-6f);

    // The zero row has no direction and must stay zero instead of being divided by its length.
    Matrix3 flat = ScaleMatrix(Point3(3, 0, 1));
    flat.NoScale();
    EXPECT_EQ(flat, Matrix3(Point3(1, 0, 0), Point3(0, 0, 0), Point3(0, 0, 1), Point3(0, 0, 0)));
}

TEST(HostMath, NormalizeOfZeroIsZero) {
    EXPECT_EQ(Normalize(Point3(0, 0, 0)), Point3(0, 0, 0));
    Point3 n = Normalize(Point3(3, 0, -4));
    EXPECT_NEAR(n.x, 0.6f, 1e-7f);
    EXPECT_NEAR(n.z, -0.8f, 1e-7f);
}

TEST(HostMath, SlerpEndsAndMiddle) {
    auto aboutZ = [](float a) { return Quat(0, 0, std::sin(a / 2), std::cos(a / 2)); };
    Quat a = aboutZ(0.2f), b = aboutZ(1.0f);
    EXPECT_LT(QuatDistance(Slerp(a, b, 0.0f), a), 1e-7f);
    EXPECT_LT(QuatDistance(Slerp(a, b, 1.0f), b), 1e-7f);
    EXPECT_LT(QuatDistance(Slerp(a, b, 0.5f), aboutZ(0.6f)), 1e-6f);
    // -b is the same rotation: still the short way round.
    Quat negB(-b.x, -b.y, -b.z, -b.w);
    // Without a sign change the blend would pass through 0.6 + pi, half a turn away.
    EXPECT_LT(QuatDistance(Slerp(a, negB, 0.5f), aboutZ(0.6f)), 1e-6f);
    // Nearly equal ends.
    Quat c = aboutZ(0.2f + 1e-7f);
    // The angle between the ends is almost zero, so dividing by its sine would be unstable; the
    // result must still be a unit quaternion.
    Quat mid = Slerp(a, c, 0.5f);
    EXPECT_LT(QuatDistance(mid, a), 1e-6f);
    EXPECT_NEAR(mid.x * mid.x + mid.y * mid.y + mid.z * mid.z + mid.w * mid.w, 1.0f, 1e-6f);
}
