// The grid that finds the places near a bone for the joint merge: every
// place it leaves out is certainly at the merge distance or farther.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "import/skeleton/bone_choice.h"
#include "import/skeleton/point_grid.h"

namespace {

const double kReach = kMergeDistance;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Places on both sides of cell edges (cells are twice the reach wide),
// each close to some of the others; far out; and not finite.
std::vector<Vec3d> Places() {
    std::vector<Vec3d> places;
    for (double edge : {0.0, 2 * kReach, -2 * kReach, 1e6, -1e6})
        for (double off : {-0.99 * kReach, -0.5 * kReach, -1e-12, 0.0, 1e-12, 0.5 * kReach, 0.99 * kReach})
            places.push_back({edge + off, edge - off / 2, off / 3});
    for (double far : {1e12, 1e30, -1e30, kInf, -kInf, kNaN})
        places.push_back({far, 0, 0});
    places.push_back({1e30, 1e30, 1e30});
    places.push_back({0, kNaN, 0});
    return places;
}

} // namespace

TEST(PointGrid, NearHoldsEveryPlaceNotProvedToBeAtTheReachOrFarther) {
    const std::vector<Vec3d> places = Places();
    PointGrid grid(kReach);
    for (const Vec3d& place : places)
        grid.Add(place);
    ASSERT_EQ(grid.Size(), places.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(std::memcmp(grid[i].data(), places[i].data(), sizeof(Vec3d)), 0) << i;
    for (const Vec3d& query : places) {
        std::vector<std::size_t> near;
        grid.ForEachNear(query, [&near](std::size_t i) { near.push_back(i); });
        for (std::size_t i = 0; i < places.size(); ++i) {
            // Left out only when certainly at the reach or farther (a NaN
            // distance is neither).
            if (std::find(near.begin(), near.end(), i) == near.end()) {
                EXPECT_TRUE(Distance(query, places[i]) >= kReach)
                    << i << " near " << query[0] << ", " << query[1] << ", " << query[2];
            }
        }
    }
    // A place without a cell is near everything, each point once.
    for (const Vec3d& query : {Vec3d{kNaN, 0, 0}, Vec3d{0, 0, 1e300}}) {
        std::vector<std::size_t> near;
        grid.ForEachNear(query, [&near](std::size_t i) { near.push_back(i); });
        std::sort(near.begin(), near.end());
        EXPECT_EQ(std::unique(near.begin(), near.end()) - near.begin(), std::ptrdiff_t(places.size()));
    }
}
