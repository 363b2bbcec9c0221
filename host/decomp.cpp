// Polar decomposition of an affine matrix, after Shoemake and Duff, "Matrix
// Animation and Polar Decomposition" and Shoemake's "Polar Matrix
// Decomposition" (Graphics Gems IV). The 3x3 part M is split as M = S * Q, Q
// orthogonal and S symmetric positive semi-definite (row vectors: the stretch
// acts first), by Higham's scaled Newton iteration; a sign is taken out of Q
// so that it becomes a rotation, and S is diagonalised by Jacobi rotations.
// Everything runs in double and is rounded to float at the end.
#include "host/decomp.h"

#include <algorithm>
#include <cmath>

namespace {

struct Mat {
    double a[3][3];
};

Mat Identity() {
    Mat r{};
    r.a[0][0] = r.a[1][1] = r.a[2][2] = 1.0;
    return r;
}

Mat Mul(const Mat& p, const Mat& q) {
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.a[i][j] = p.a[i][0] * q.a[0][j] + p.a[i][1] * q.a[1][j] + p.a[i][2] * q.a[2][j];
    return r;
}

Mat Transpose(const Mat& p) {
    Mat r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.a[i][j] = p.a[j][i];
    return r;
}

double Norm(const Mat& p) {
    double s = 0.0;
    for (const auto& row : p.a)
        for (double v : row)
            s += v * v;
    return std::sqrt(s);
}

void Cross(const double* u, const double* v, double* r) {
    r[0] = u[1] * v[2] - u[2] * v[1];
    r[1] = u[2] * v[0] - u[0] * v[2];
    r[2] = u[0] * v[1] - u[1] * v[0];
}

double Dot(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// Rows are the cross products of the other two rows: p^-T * det(p).
Mat Cofactors(const Mat& p) {
    Mat r;
    Cross(p.a[1], p.a[2], r.a[0]);
    Cross(p.a[2], p.a[0], r.a[1]);
    Cross(p.a[0], p.a[1], r.a[2]);
    return r;
}

double Det(const Mat& p) {
    double c[3];
    Cross(p.a[1], p.a[2], c);
    return Dot(p.a[0], c);
}

// Eigen-decomposition of a symmetric s by cyclic Jacobi rotations:
// s = v * diag(d) * v^T, the columns of v being the eigenvectors.
void SymmetricEigen(Mat s, Mat& v, double d[3]) {
    v = Identity();
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = s.a[0][1] * s.a[0][1] + s.a[0][2] * s.a[0][2] + s.a[1][2] * s.a[1][2];
        double diag = s.a[0][0] * s.a[0][0] + s.a[1][1] * s.a[1][1] + s.a[2][2] * s.a[2][2];
        if (!(off > 1e-30 * diag))
            break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                double apq = s.a[p][q];
                if (apq == 0.0)
                    continue;
                // The rotation angle that zeroes s[p][q], in its stable form.
                double theta = (s.a[q][q] - s.a[p][p]) / (2.0 * apq);
                double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c;
                for (int k = 0; k < 3; ++k) { // s = s * J
                    double skp = s.a[k][p], skq = s.a[k][q];
                    s.a[k][p] = c * skp - sn * skq;
                    s.a[k][q] = sn * skp + c * skq;
                }
                for (int k = 0; k < 3; ++k) { // s = J^T * s
                    double spk = s.a[p][k], sqk = s.a[q][k];
                    s.a[p][k] = c * spk - sn * sqk;
                    s.a[q][k] = sn * spk + c * sqk;
                }
                for (int k = 0; k < 3; ++k) { // v = v * J
                    double vkp = v.a[k][p], vkq = v.a[k][q];
                    v.a[k][p] = c * vkp - sn * vkq;
                    v.a[k][q] = sn * vkp + c * vkq;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        d[i] = s.a[i][i];
}

// Orthogonal polar factor by Higham's scaled Newton iteration
// X <- (g X + X^-T / g) / 2. Fails (returns false) for a (nearly) singular m,
// whose polar factor is not unique.
bool PolarNewton(const Mat& m, Mat& q) {
    Mat x = m;
    for (int iter = 0; iter < 100; ++iter) {
        Mat cof = Cofactors(x);
        double det = Dot(x.a[0], cof.a[0]);
        double nx = Norm(x);
        if (!(std::fabs(det) > 1e-10 * nx * nx * nx))
            return false;
        // g balances the norms of X and X^-1; |X^-1| = |cof| / |det|.
        double g = std::sqrt(Norm(cof) / (std::fabs(det) * nx));
        double change = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double next = 0.5 * (g * x.a[i][j] + cof.a[i][j] / (g * det));
                change += std::fabs(next - x.a[i][j]);
                x.a[i][j] = next;
            }
        if (change <= 1e-13)
            break;
    }
    q = x;
    return true;
}

// Polar factor of a rank-deficient m from the singular vectors:
// m = u * diag(sigma) * v^T with v from m^T m and u = m v / sigma, completed
// to a right-handed basis where sigma vanishes. Then q = u * v^T, a rotation.
Mat PolarDegenerate(const Mat& m) {
    Mat v;
    double lambda[3];
    SymmetricEigen(Mul(Transpose(m), m), v, lambda);
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int i, int j) { return lambda[i] > lambda[j]; });
    if (!(lambda[order[0]] > 0.0) || !std::isfinite(lambda[order[0]]))
        return Identity(); // zero matrix: every rotation fits, take none
    double vcol[3][3], ucol[3][3];
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            vcol[k][i] = v.a[i][order[k]];
    // Columns m * v_k, k = 0, 1 (the largest two singular values).
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            ucol[k][i] = Dot(m.a[i], vcol[k]);
    double n0 = std::sqrt(Dot(ucol[0], ucol[0]));
    for (double& c : ucol[0])
        c /= n0;
    double along = Dot(ucol[1], ucol[0]);
    for (int i = 0; i < 3; ++i)
        ucol[1][i] -= along * ucol[0][i];
    double n1 = std::sqrt(Dot(ucol[1], ucol[1]));
    if (n1 > 1e-6 * n0) {
        for (double& c : ucol[1])
            c /= n1;
    } else {
        // Rank one: any direction perpendicular to u_0 will do.
        int axis = std::fabs(ucol[0][0]) < 0.6 ? 0 : 1;
        double e[3] = {0, 0, 0};
        e[axis] = 1.0;
        Cross(ucol[0], e, ucol[1]);
        double n = std::sqrt(Dot(ucol[1], ucol[1]));
        for (double& c : ucol[1])
            c /= n;
    }
    Cross(ucol[0], ucol[1], ucol[2]);
    // Orient the free direction so that q = u v^T is a rotation.
    double vcross[3];
    Cross(vcol[0], vcol[1], vcross);
    if (Dot(vcross, vcol[2]) < 0.0)
        for (double& c : ucol[2])
            c = -c;
    Mat q{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                q.a[i][j] += ucol[k][i] * vcol[k][j];
    return q;
}

Matrix3 ToMatrix3(const Mat& p) {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = static_cast<float>(p.a[i][j]);
    return r;
}

} // namespace

void decomp_affine(Matrix3 A, AffineParts* parts) {
    parts->t = A.GetTrans();
    Mat m;
    bool finite = true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            m.a[i][j] = A.m[i][j];
            finite = finite && std::isfinite(m.a[i][j]);
        }
    if (!finite) {
        // Nothing sensible to decompose: report no rotation and no stretch.
        parts->q = parts->u = Quat();
        parts->k = Point3(1, 1, 1);
        parts->f = 1.0f;
        return;
    }

    Mat q;
    if (!PolarNewton(m, q))
        q = PolarDegenerate(m);
    // m = s * q, so the stretch is m * q^T.
    Mat s = Mul(m, Transpose(q));
    parts->f = 1.0f;
    if (Det(q) < 0.0) {
        for (auto& row : q.a)
            for (double& c : row)
                c = -c;
        parts->f = -1.0f;
    }
    parts->q = Quat(ToMatrix3(q));

    // s = v diag(k) v^T. As a row-vector transform that is U^-1 K U with
    // U = v^T: U's rows are the stretch axes. Keep U a rotation.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            s.a[i][j] = s.a[j][i] = 0.5 * (s.a[i][j] + s.a[j][i]);
    Mat v;
    double k[3];
    SymmetricEigen(s, v, k);
    if (Det(v) < 0.0)
        for (int i = 0; i < 3; ++i)
            v.a[i][2] = -v.a[i][2];
    parts->u = Quat(ToMatrix3(Transpose(v)));
    parts->k = Point3(static_cast<float>(k[0]), static_cast<float>(k[1]), static_cast<float>(k[2]));
}
