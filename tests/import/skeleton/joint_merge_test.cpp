// Joint merging by nearness in the skeleton plan: the grid that finds the
// places near a bone, and the merge rule it serves (the first joint made
// within the distance wins, not the nearest).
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

// Joints 0.0008 apart on either side of a cell edge; a bone between them,
// nearer the second, merges into the first, and its child's joint hangs
// from that one. A bone 0.0006 past the second stays a joint of its own.
TEST(BoneChoice, ABoneMergesIntoTheFirstJointWithinReachNotTheNearest) {
    ImportedScene scene;
    scene.nodes.resize(6);
    for (std::size_t n = 1; n < scene.nodes.size(); ++n)
        scene.nodes[n].parent = n == 5 ? 4 : 0;
    ImportedClip clip;
    for (std::int32_t n = 1; n < 6; ++n) {
        ImportedChannel channel;
        channel.node = n;
        clip.channels.push_back(channel);
    }
    scene.clips.push_back(clip);
    auto at = [](double x) {
        Affine a;
        a.m[0][3] = x;
        return a;
    };
    const std::vector<Affine> worldAtZero = {at(5), at(-0.0002), at(0.0006), at(0.00025), at(0.0012), at(0.00121)};
    const BoneChoice choice = ChooseBones(scene, worldAtZero);
    const std::vector<bool> own = {false, true, true, false, true, false};
    for (std::size_t n = 1; n < 6; ++n)
        EXPECT_EQ(choice.nodes[n].ownJoint, own[n]) << n;
    EXPECT_EQ(choice.nodes[5].jointParent, 4);
    // Node 3's stand-in is node 1: a child of node 3 would hang from it.
    scene.nodes.push_back(ImportedNode{});
    scene.nodes.back().parent = 3;
    scene.clips[0].channels.push_back(ImportedChannel{});
    scene.clips[0].channels.back().node = 6;
    std::vector<Affine> withChild = worldAtZero;
    withChild.push_back(at(3));
    EXPECT_EQ(ChooseBones(scene, withChild).nodes[6].jointParent, 1);
}
