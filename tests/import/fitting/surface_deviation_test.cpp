// The largest distance from points to a surface of triangles, found through
// a grid: the nearest triangle counts wherever in the grid it lies.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "import/fitting/surface_deviation.h"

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
        {0.2f, 0.2f, 0.5f, 0.5},          // above the face
        {2, 0, 0, 1},                     // beyond a corner
        {-1, -1, 0, std::sqrt(2.0)},      // beyond the other corner
        {0.5f, 0.5f, 0, 0},               // on an edge
        {0.2f, -3, 0, 3},                 // beyond an edge
        {0.2f, 0.2f, 7, 7},               // far above
    };
    for (const auto& c : cases) {
        std::vector<float> withPoint = positions;
        withPoint.insert(withPoint.end(), {c.x, c.y, c.z});
        const std::uint32_t point = static_cast<std::uint32_t>(withPoint.size() / 3 - 1);
        EXPECT_NEAR(LargestDistance(withPoint, {point}, triangles), c.distance, 1e-6) << c.x << " " << c.y << " " << c.z;
    }
}
