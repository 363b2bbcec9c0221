// The largest distance from points to a surface of triangles, found through
// a grid: the nearest triangle counts wherever in the grid it lies, and the
// answer is the plain search's, however many workers share the points.
#include "import/fitting/surface_deviation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Triangle = std::array<std::uint32_t, 3>;

// A wavy sheet of n by n quads (two triangles each) at height amplitude,
// and a point floating above and below every triangle's middle by a height
// that changes from point to point: the points the measurement looks at.
struct Sheet {
    std::vector<float> positions;
    std::vector<Triangle> triangles;
    std::vector<std::uint32_t> points;
};

Sheet MakeSheet(int n) {
    Sheet sheet;
    auto vertex = [&sheet](float x, float y, float z) {
        sheet.positions.insert(sheet.positions.end(), {x, y, z});
        return static_cast<std::uint32_t>(sheet.positions.size() / 3 - 1);
    };
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            vertex(float(c), 0.4f * std::sin(0.7f * float(c)) * std::cos(0.5f * float(r)), float(r));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const auto v = static_cast<std::uint32_t>(r * (n + 1) + c), up = v + static_cast<std::uint32_t>(n + 1);
            sheet.triangles.push_back({v, up, v + 1});
            sheet.triangles.push_back({v + 1, up, up + 1});
        }
    for (std::size_t t = 0; t < sheet.triangles.size(); ++t) {
        float middle[3] = {0, 0, 0};
        for (std::uint32_t corner : sheet.triangles[t])
            for (int k = 0; k < 3; ++k)
                middle[k] += sheet.positions[3 * corner + static_cast<std::size_t>(k)] / 3;
        const float lift = 0.05f * float((t * 7919) % 23) - 0.5f;
        sheet.points.push_back(vertex(middle[0] + 0.1f, middle[1] + lift, middle[2] - 0.1f));
    }
    return sheet;
}

// Each point measured alone: a search to its own nearest triangle.
double LargestOneByOne(const Sheet& sheet) {
    double largest = 0;
    for (std::uint32_t point : sheet.points)
        largest = std::max(largest, LargestDistance(sheet.positions, {point}, sheet.triangles, 1));
    return largest;
}

TEST(SurfaceDeviation, LargestOfAllPointsIsTheLargestOfEachPointsNearest) {
    const Sheet sheet = MakeSheet(40);
    const double alone = LargestOneByOne(sheet);
    EXPECT_GT(alone, 0.5);
    // Bit for bit: the searches that stop early never decide the answer.
    EXPECT_EQ(LargestDistance(sheet.positions, sheet.points, sheet.triangles, 1), alone);
    // In reverse order the largest so far grows differently, and still.
    std::vector<std::uint32_t> reversed(sheet.points.rbegin(), sheet.points.rend());
    EXPECT_EQ(LargestDistance(sheet.positions, reversed, sheet.triangles, 1), alone);
}

TEST(SurfaceDeviation, AnyNumberOfWorkersGivesTheSameBits) {
    const Sheet sheet = MakeSheet(60);
    const double one = LargestDistance(sheet.positions, sheet.points, sheet.triangles, 1);
    for (unsigned workers : {2u, 3u, 7u, 0u})
        EXPECT_EQ(LargestDistance(sheet.positions, sheet.points, sheet.triangles, workers), one) << workers;
    // More workers than points: each has one or none.
    const std::vector<std::uint32_t> few(sheet.points.begin(), sheet.points.begin() + 3);
    EXPECT_EQ(LargestDistance(sheet.positions, few, sheet.triangles, 8),
              LargestDistance(sheet.positions, few, sheet.triangles, 1));
}

TEST(SurfaceDeviation, FarPointsFindTheirNearestAcrossEmptyCells) {
    // A point far off the sheet, after many close ones: its search runs
    // through rings of empty cells to the sheet's edge.
    Sheet sheet = MakeSheet(20);
    sheet.positions.insert(sheet.positions.end(), {-30, 0, 10});
    sheet.points.push_back(static_cast<std::uint32_t>(sheet.positions.size() / 3 - 1));
    const double largest = LargestDistance(sheet.positions, sheet.points, sheet.triangles, 1);
    // The sheet's edge at x = 0 runs along z; the wave puts it at height
    // 0.4 cos(0.5 z) there, so the point is a little over 30 away.
    EXPECT_NEAR(largest, 30.0, 0.01);
    EXPECT_EQ(largest, LargestOneByOne(sheet));
}

TEST(SurfaceDeviation, NearestTriangleAnywhereInTheGrid) {
    // One triangle at the origin and a fine sheet of small ones far off, so
    // that the grid's cells are small and the origin's triangle is rings away.
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<std::array<std::uint32_t, 3>> triangles = {{0, 1, 2}};
    for (int i = 0; i < 40; ++i) {
        const std::uint32_t v = static_cast<std::uint32_t>(positions.size() / 3);
        const float x = 20 + 0.1f * static_cast<float>(i);
        positions.insert(positions.end(), {x, 0, 0, x + 0.1f, 0, 0, x, 0.1f, 0});
        triangles.push_back({v, v + 1, v + 2});
    }
    const struct {
        float x, y, z;
        double distance;
    } cases[] = {
        {0.2f, 0.2f, 0.5f, 0.5},     // above the face
        {2, 0, 0, 1},                // beyond a corner
        {-1, -1, 0, std::sqrt(2.0)}, // beyond the other corner
        {0.5f, 0.5f, 0, 0},          // on an edge
        {0.2f, -3, 0, 3},            // beyond an edge
        {0.2f, 0.2f, 7, 7},          // far above
    };
    for (const auto& c : cases) {
        std::vector<float> withPoint = positions;
        withPoint.insert(withPoint.end(), {c.x, c.y, c.z});
        const std::uint32_t point = static_cast<std::uint32_t>(withPoint.size() / 3 - 1);
        EXPECT_NEAR(LargestDistance(withPoint, {point}, triangles), c.distance, 1e-6)
            << c.x << " " << c.y << " " << c.z;
    }
}

} // namespace
