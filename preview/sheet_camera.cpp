#include "preview/sheet_camera.h"

#include <algorithm>
#include <cmath>

namespace {

using Vec = std::array<double, 3>;

// A little above: the view falls this many radians below the horizon.
const double kElevation = 0.35;
const double kFieldOfViewY = 0.6;
// The share of a cell's height and width the model may fill at most.
const double kFill = 0.86;

double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The camera's axes: right, up, and back (from the target towards the eye).
void Axes(Vec& right, Vec& up, Vec& back) {
    back = {0, std::sin(kElevation), std::cos(kElevation)};
    right = {1, 0, 0};
    up = Cross(back, right);
}

// Calls visit(x, y, z) for every vertex and joint of every frame.
template <class Visit>
void ForEachPoint(const std::vector<PosedFrame>& frames, Visit visit) {
    const auto each = [&](const std::vector<float>& points) {
        for (std::size_t i = 0; i + 2 < points.size(); i += 3)
            visit(Vec{points[i], points[i + 1], points[i + 2]});
    };
    for (const PosedFrame& frame : frames) {
        for (const PosedMesh& mesh : frame.meshes)
            each(mesh.positions);
        each(frame.joints);
    }
}

// How far from target along the view the eye must be for every point to lie
// inside the narrowed field of view, and where the points' picture is
// centred, as offsets along right and up at the target's depth.
double FitDistance(const std::vector<PosedFrame>& frames, const Vec& target, double aspect, double labelShare,
                   double* rightShift, double* upShift) {
    Vec right, up, back;
    Axes(right, up, back);
    const double tanX = std::tan(kFieldOfViewY / 2) * kFill * aspect;
    const double tanY = std::tan(kFieldOfViewY / 2) * kFill * (1 - labelShare);
    double distance = 0;
    ForEachPoint(frames, [&](const Vec& p) {
        const Vec o{p[0] - target[0], p[1] - target[1], p[2] - target[2]};
        const double towardsEye = Dot(o, back);
        distance = std::max(
            {distance, towardsEye + std::fabs(Dot(o, right)) / tanX, towardsEye + std::fabs(Dot(o, up)) / tanY});
    });
    // The picture's extents, as slopes from the eye at that distance.
    double lowX = 1e300, highX = -1e300, lowY = 1e300, highY = -1e300;
    ForEachPoint(frames, [&](const Vec& p) {
        const Vec o{p[0] - target[0], p[1] - target[1], p[2] - target[2]};
        const double depth = std::max(distance - Dot(o, back), 1e-9);
        lowX = std::min(lowX, Dot(o, right) / depth), highX = std::max(highX, Dot(o, right) / depth);
        lowY = std::min(lowY, Dot(o, up) / depth), highY = std::max(highY, Dot(o, up) / depth);
    });
    *rightShift = (lowX + highX) / 2 * distance;
    *upShift = (lowY + highY) / 2 * distance;
    return distance;
}

} // namespace

SheetCamera FrameCamera(const std::vector<PosedFrame>& frames, double aspect, double labelShare) {
    SheetCamera camera;
    camera.aspect = aspect;
    camera.fieldOfViewY = kFieldOfViewY;
    camera.pictureDrop = labelShare;
    Vec low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    ForEachPoint(frames, [&](const Vec& p) {
        for (int c = 0; c < 3; ++c)
            low[c] = std::min(low[c], p[c]), high[c] = std::max(high[c], p[c]);
    });
    if (low[0] > high[0])
        return camera;
    camera.low = low;
    camera.high = high;
    Vec right, up, back, target;
    Axes(right, up, back);
    double radius = 0;
    for (int c = 0; c < 3; ++c) {
        target[c] = (low[c] + high[c]) / 2;
        radius += (high[c] - low[c]) * (high[c] - low[c]) / 4;
    }
    radius = std::max(std::sqrt(radius), 1e-6);

    // Fit around the bounds' centre, move the view onto the picture's
    // centre, and fit again from there.
    double rightShift = 0, upShift = 0, distance = 0;
    for (int pass = 0; pass < 2; ++pass) {
        distance = FitDistance(frames, target, aspect, labelShare, &rightShift, &upShift);
        for (int c = 0; c < 3; ++c)
            target[c] += right[c] * rightShift + up[c] * upShift;
    }
    distance = std::max(FitDistance(frames, target, aspect, labelShare, &rightShift, &upShift), radius * 1e-3);
    for (int c = 0; c < 3; ++c)
        camera.eye[c] = target[c] + back[c] * distance;
    camera.target = target;
    // Depth range: the bounds' sphere, wherever the view's centre now lies.
    double moved = 0;
    for (int c = 0; c < 3; ++c)
        moved += (target[c] - (low[c] + high[c]) / 2) * (target[c] - (low[c] + high[c]) / 2);
    const double spread = radius + std::sqrt(moved);
    camera.nearDistance = std::max(distance - spread, distance * 1e-3);
    camera.farDistance = distance + spread;
    return camera;
}

std::array<double, 16> ViewMatrix(const SheetCamera& camera) {
    Vec right, up, back;
    Axes(right, up, back);
    const Vec& e = camera.eye;
    return {right[0], up[0], back[0], 0, right[1],       up[1],       back[1],       0,
            right[2], up[2], back[2], 0, -Dot(right, e), -Dot(up, e), -Dot(back, e), 1};
}

std::array<double, 16> ProjectionMatrix(const SheetCamera& camera) {
    const double f = 1 / std::tan(camera.fieldOfViewY / 2);
    const double n = camera.nearDistance, far = camera.farDistance;
    // An off-centre frustum: the picture drops by pictureDrop, whatever the
    // depth.
    return {f / camera.aspect,       0, 0, 0, 0, f, 0, 0, 0, camera.pictureDrop, (far + n) / (n - far), -1, 0, 0,
            2 * far * n / (n - far), 0};
}
