#include "import/hosting/frame_change.h"

#include <cmath>

SourceMatrix Compose(const SourceMatrix& a, const SourceMatrix& b) {
    SourceMatrix c;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 4; ++k) {
            // b's implicit bottom row is (0, 0, 0, 1).
            double sum = k == 3 ? a.m[r][3] : 0.0;
            for (int j = 0; j < 3; ++j)
                sum += double(a.m[r][j]) * b.m[j][k];
            c.m[r][k] = static_cast<float>(sum);
        }
    }
    return c;
}

bool IsFinite(const SourceMatrix& m) {
    for (const auto& row : m.m) {
        for (float v : row) {
            if (!std::isfinite(v))
                return false;
        }
    }
    return true;
}

Matrix3 SourceToHostNodeTM(const SourceMatrix& s) {
    // Column j of the source matrix is the image of axis j (j = 3: the
    // translation); in the host's row-vector form it is row j.
    Matrix3 nodeToSourceWorld(TRUE);
    for (int j = 0; j < 4; ++j)
        nodeToSourceWorld.SetRow(j, Point3(s.m[0][j], s.m[1][j], s.m[2][j]));
    // Source (x, y, z) is host (x, -z, y): Y up becomes Z up.
    const Matrix3 sourceToHostWorld(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0), Point3(0, 0, 0));
    return nodeToSourceWorld * sourceToHostWorld;
}
