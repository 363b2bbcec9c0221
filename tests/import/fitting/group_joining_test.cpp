// Group joining: a model past the file's 255 groups has objects of one
// material joined, still ones placed as they were and skinned ones with
// their weights, moving ones apart; a model within it stays as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "import/fitting/group_joining.h"

namespace {

// A triangle of its own mesh on a node of its own at x.
ImportedScene Triangles(std::size_t count, std::size_t materials) {
    ImportedScene scene;
    scene.nodes.push_back(ImportedNode{});
    for (std::size_t m = 0; m < materials; ++m) {
        ImportedMaterial material;
        material.name = "paint" + std::to_string(m);
        scene.materials.push_back(material);
    }
    for (std::size_t i = 0; i < count; ++i) {
        ImportedMesh mesh;
        mesh.name = "m" + std::to_string(i);
        mesh.material = static_cast<std::uint32_t>(i % materials);
        mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh.triangles = {{0, 1, 2}};
        scene.meshes.push_back(mesh);
        ImportedNode node;
        node.name = "n" + std::to_string(i);
        node.parent = 0;
        node.nodeToParent.m[0][3] = 2.0f * static_cast<float>(i);
        node.nodeToParent.m[1][1] = 2; // stretched: normals turn by the inverse transpose
        node.meshes = {static_cast<std::uint32_t>(i)};
        scene.nodes.push_back(node);
    }
    return scene;
}

std::size_t Groups(const ImportedScene& scene) {
    std::size_t groups = 0;
    for (const ImportedNode& node : scene.nodes)
        groups += node.meshes.size();
    return groups;
}

// Every triangle's corners in the world, sorted.
std::vector<std::array<float, 9>> WorldTriangles(const ImportedScene& scene) {
    std::vector<std::array<float, 9>> triangles;
    for (const ImportedNode& node : scene.nodes) {
        const SourceMatrix& m = node.nodeToParent; // one level below the root
        for (std::uint32_t mesh : node.meshes) {
            for (const SourceTriangle& t : scene.meshes[mesh].triangles) {
                std::array<float, 9> corners{};
                for (std::size_t k = 0; k < 3; ++k) {
                    const SourceVec3& p = scene.meshes[mesh].positions[t[k]];
                    for (int r = 0; r < 3; ++r) {
                        const float world = m.m[r][0] * p[0] + m.m[r][1] * p[1] + m.m[r][2] * p[2] + m.m[r][3];
                        corners[3 * k + static_cast<std::size_t>(r)] = std::round(1e4f * world) / 1e4f;
                    }
                }
                triangles.push_back(corners);
            }
        }
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

TEST(GroupJoining, PastTheFilesGroupsObjectsOfOneMaterialJoinInPlace) {
    ImportedScene scene = Triangles(300, 4);
    const std::vector<std::array<float, 9>> before = WorldTriangles(scene);
    const GroupJoining joining = JoinGroupsToFit(scene);
    EXPECT_EQ(joining.groupsBefore, 300u);
    EXPECT_LE(Groups(scene), 255u);
    EXPECT_EQ(joining.groupsAfter, Groups(scene));
    EXPECT_EQ(WorldTriangles(scene), before);
    // The joined meshes keep one material and upright unit normals.
    for (const ImportedNode& node : scene.nodes) {
        for (std::uint32_t m : node.meshes) {
            for (const SourceVec3& n : scene.meshes[m].normals) {
                EXPECT_NEAR(n[2], 1.0f, 1e-6f);
            }
        }
    }
    // One class of 75 is enough: 226 groups.
    EXPECT_EQ(Groups(scene), 226u);
    EXPECT_EQ(GroupJoiningWarning(joining),
              "300 objects are past the file's 255 groups: joined 75 of them, of one material each, into 1 group");
}

TEST(GroupJoining, WithinTheFilesGroupsNothingChanges) {
    ImportedScene scene = Triangles(255, 4);
    const GroupJoining joining = JoinGroupsToFit(scene);
    EXPECT_EQ(joining.objectsJoined, 0u);
    EXPECT_EQ(scene.meshes.size(), 255u);
    EXPECT_EQ(Groups(scene), 255u);
    EXPECT_EQ(GroupJoiningWarning(joining), "");
}

TEST(GroupJoining, SkinnedObjectsJoinWithTheirWeightsMovingOnesStayApart) {
    ImportedScene scene = Triangles(300, 1);
    // The first 100 are skinned to one bone (a node of the scene), the next
    // 100 move in a clip; the last 100 stay still.
    ImportedNode bone;
    bone.name = "bone";
    bone.parent = 0;
    scene.nodes.push_back(bone);
    const std::int32_t boneNode = static_cast<std::int32_t>(scene.nodes.size() - 1);
    for (std::size_t i = 0; i < 100; ++i)
        scene.meshes[i].skin.push_back(ImportedSkinBone{"bone", boneNode, {}, {{0, 1.0f}, {1, 0.5f}, {2, 1.0f}}});
    ImportedClip clip;
    for (std::size_t i = 100; i < 200; ++i)
        clip.channels.push_back(ImportedChannel{static_cast<std::int32_t>(i + 1), {{0, {0, 0, 0}}}, {}, {}});
    scene.clips.push_back(clip);
    JoinGroupsToFit(scene);
    EXPECT_LE(Groups(scene), 255u);
    std::size_t weights = 0, moving = 0;
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        for (std::uint32_t m : scene.nodes[n].meshes) {
            const ImportedMesh& mesh = scene.meshes[m];
            if (n >= 101 && n <= 200) {
                ++moving;
                EXPECT_EQ(mesh.triangles.size(), 1u) << "a moving object joined";
            }
            for (const ImportedSkinBone& b : mesh.skin) {
                EXPECT_EQ(b.node, boneNode);
                weights += b.weights.size();
                for (const ImportedVertexWeight& w : b.weights)
                    EXPECT_EQ(w.weight, w.vertex % 3 == 1 ? 0.5f : 1.0f);
            }
        }
    }
    EXPECT_EQ(moving, 100u);
    EXPECT_EQ(weights, 300u);
}

} // namespace
