// Bone choice's joint merging by nearness: the first joint made within the
// distance wins, not the nearest (the grid that finds the places near a
// bone is tested in point_grid_test.cpp).
#include <gtest/gtest.h>

#include <vector>

#include "import/skeleton/bone_choice.h"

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
