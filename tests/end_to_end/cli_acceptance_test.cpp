// The command-line program on its demo scene (scenes/demo_scene.h), run
// in-process with the switches a user would type: the files read back field
// by field against values worked out from the scene by hand, and opened by
// Assimp.
//
// The demo scene, host frame (Z up): Hip at (0, 0, 1), Spine at (0, 0, 1.5)
// below it, turned 45 deg about world Y at tick 960 (0.2 s at 160 ticks per
// frame and 30 fps); the box Body spanning x, y in [-0.25, 0.25] and z in
// [0.75, 1.75], skinned with its bottom four vertices to Hip and its top
// four to Spine; material Skin with C:\maps\body.png. The file's frame is Y
// up: a host point (x, y, z) is (x, z, -y) there.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/assimp_oracle.h"
#include "support/assimp_skeleton.h"
#include "support/ms3d_file_reader.h"
#include "support/test_support.h"
#include "support/vec3_near.h"
#include "tools/export_command.h"

namespace {

const float kHalfPi = 1.5707964f;
const float kQuarterPi = 0.78539819f;
const float kRootHalf = 0.70710678f; // sin and cos of 45 deg

int RunProgram(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    return RunExportCommand(args, out, err);
}

// Body's vertices in the file's frame: bottom (host z = 0.75) counter-
// clockwise seen from above from (-0.25, -0.25), then the top (z = 1.75).
const Vec3 kBodyVertices[8] = {
    {-0.25f, 0.75f, 0.25f}, {0.25f, 0.75f, 0.25f}, {0.25f, 0.75f, -0.25f}, {-0.25f, 0.75f, -0.25f},
    {-0.25f, 1.75f, 0.25f}, {0.25f, 1.75f, 0.25f}, {0.25f, 1.75f, -0.25f}, {-0.25f, 1.75f, -0.25f},
};

// Body's faces, two per side: corners, and the side's outward normal in the
// file's frame (host -z, +z, -y, +x, +y, -x become -y, +y, +z, +x, -z, -x).
struct BodyFace {
    std::array<std::uint16_t, 3> corners;
    Vec3 outward;
};
const BodyFace kBodyFaces[12] = {
    {{0, 3, 2}, {0, -1, 0}}, {{0, 2, 1}, {0, -1, 0}}, // bottom
    {{4, 5, 6}, {0, 1, 0}},  {{4, 6, 7}, {0, 1, 0}},  // top
    {{0, 1, 5}, {0, 0, 1}},  {{0, 5, 4}, {0, 0, 1}},  // host -y
    {{1, 2, 6}, {1, 0, 0}},  {{1, 6, 5}, {1, 0, 0}},  // host +x
    {{2, 3, 7}, {0, 0, -1}}, {{2, 7, 6}, {0, 0, -1}}, // host +y
    {{3, 0, 4}, {-1, 0, 0}}, {{3, 4, 7}, {-1, 0, 0}}, // host -x
};

} // namespace

// --geometry --materials: the box with its material, and nothing of the
// skeleton.
TEST(CliAcceptance, GeometryAndMaterialsGiveTheBoxWithOutwardNormalsAndItsMaterial) {
    TempDir dir;
    const std::string path = dir / "box.ms3d";
    ASSERT_EQ(RunProgram({"--geometry", "--materials", path}), kExitWritten);
    const Ms3dFile file = ReadMs3dFile(path);
    ASSERT_TRUE(file.read) << file.error;

    ASSERT_EQ(file.vertices.size(), 8u);
    for (std::size_t v = 0; v < 8; ++v) {
        EXPECT_TRUE(Near(file.vertices[v].position, kBodyVertices[v])) << "vertex " << v;
        EXPECT_EQ(int(file.vertices[v].boneId), 255) << "vertex " << v;
    }

    // Each side's two faces share their own smoothing group (bit f / 2), so
    // every corner gets its side's normal. The texture square follows each
    // side's quad: (0, 0), (1, 0), (1, 1) and (0, 0), (1, 1), (0, 1), with
    // t = 1 - v.
    ASSERT_EQ(file.triangles.size(), 12u);
    for (std::size_t f = 0; f < 12; ++f) {
        SCOPED_TRACE("triangle " + std::to_string(f));
        const FileTriangle& t = file.triangles[f];
        EXPECT_EQ(t.vertexIndices, kBodyFaces[f].corners);
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(Near(t.normals[c], kBodyFaces[f].outward)) << "corner " << c;
        const bool first = f % 2 == 0;
        EXPECT_EQ(t.s, (first ? Vec3{0, 1, 1} : Vec3{0, 1, 0}));
        EXPECT_EQ(t.t, (first ? Vec3{1, 1, 0} : Vec3{1, 0, 0}));
        EXPECT_EQ(int(t.smoothingGroup), 1 << (f / 2));
        EXPECT_EQ(int(t.groupIndex), 0);
    }

    ASSERT_EQ(file.groups.size(), 1u);
    EXPECT_EQ(file.groups[0].name, NameField("Body"));
    EXPECT_EQ(file.groups[0].triangleIndices, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(int(file.groups[0].materialIndex), 0);

    ASSERT_EQ(file.materials.size(), 1u);
    const FileMaterial& skin = file.materials[0];
    EXPECT_EQ(skin.name, NameField("Skin"));
    EXPECT_EQ(skin.ambient, (std::array<float, 4>{0.2f, 0.15f, 0.1f, 1}));
    EXPECT_EQ(skin.diffuse, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(skin.specular, (std::array<float, 4>{0.9f, 0.9f, 0.9f, 1}));
    EXPECT_EQ(skin.emissive, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(skin.shininess, 96.0f); // specular level 0.25
    EXPECT_EQ(skin.transparency, 1.0f);
    EXPECT_EQ(int(skin.mode), 2);
    EXPECT_EQ(skin.texture, NameField("body.png", 128));
    EXPECT_EQ(skin.alphamap, NameField("", 128));

    EXPECT_EQ(file.framesPerSecond, 30.0f);
    EXPECT_EQ(file.totalFrames, 6);
    EXPECT_TRUE(file.joints.empty());

    AssimpView view;
    ASSERT_TRUE(AssimpAccepts(path, &view));
    ASSERT_EQ(view.meshes.size(), 1u);
    ASSERT_EQ(view.meshes[0].triangles, 12u);
    ASSERT_EQ(view.meshes[0].positions.size(), 36u);
    for (std::size_t f = 0; f < 12; ++f) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_TRUE(Near(view.meshes[0].positions[3 * f + c], kBodyVertices[kBodyFaces[f].corners[c]]))
                << "triangle " << f << " corner " << c;
    }
    EXPECT_TRUE(view.meshes[0].bones.empty());
}

// --bones --animation: the two joints and Spine's keys, and no geometry.
TEST(CliAcceptance, BonesAndAnimationGiveHipAndSpineWithSpinesKeys) {
    TempDir dir;
    const std::string path = dir / "bones.ms3d";
    ASSERT_EQ(RunProgram({"--bones", "--animation", path}), kExitWritten);
    const Ms3dFile file = ReadMs3dFile(path);
    ASSERT_TRUE(file.read) << file.error;

    EXPECT_TRUE(file.vertices.empty());
    EXPECT_TRUE(file.triangles.empty());
    EXPECT_TRUE(file.groups.empty());
    ASSERT_EQ(file.materials.size(), 1u);
    EXPECT_EQ(file.materials[0].name, NameField("Material01"));
    EXPECT_EQ(file.framesPerSecond, 30.0f);
    EXPECT_EQ(file.currentTime, 0.0f);
    EXPECT_EQ(file.totalFrames, 6);

    // Hip, a root: its world place in the file's frame, and the turn from Z
    // up to Y up. Spine: half a unit above Hip, unturned, in Hip's frame.
    ASSERT_EQ(file.joints.size(), 2u);
    const FileJoint& hip = file.joints[0];
    EXPECT_EQ(hip.name, NameField("Hip"));
    EXPECT_EQ(hip.parentName, NameField(""));
    EXPECT_TRUE(Near(hip.rotation, {-kHalfPi, 0, 0}));
    EXPECT_TRUE(Near(hip.position, {0, 1, 0}));
    EXPECT_TRUE(hip.rotationKeys.empty());
    EXPECT_TRUE(hip.positionKeys.empty());

    const FileJoint& spine = file.joints[1];
    EXPECT_EQ(spine.name, NameField("Spine"));
    EXPECT_EQ(spine.parentName, NameField("Hip"));
    EXPECT_TRUE(Near(spine.rotation, {0, 0, 0}));
    EXPECT_TRUE(Near(spine.position, {0, 0, 0.5f}));
    ASSERT_EQ(spine.rotationKeys.size(), 2u);
    EXPECT_EQ(spine.rotationKeys[0].time, 0.0f);
    EXPECT_TRUE(Near(spine.rotationKeys[0].value, {0, 0, 0}));
    EXPECT_FLOAT_EQ(spine.rotationKeys[1].time, 0.2f); // 960 / 160 / 30
    EXPECT_TRUE(Near(spine.rotationKeys[1].value, {0, kQuarterPi, 0}));
    EXPECT_TRUE(spine.positionKeys.empty());

    // Assimp will not open a file without groups.
    EXPECT_TRUE(AssimpAccepts(path));
}

// The skeleton of the last test as Assimp reads it. Assimp needs a group, so
// it reads the export of everything, whose animation and joint sections are
// the same bytes as those of --bones --animation.
TEST(CliAcceptance, AssimpPlacesHipAndSpineWhereTheSceneHasThem) {
    TempDir dir;
    const std::string bones = dir / "bones.ms3d";
    const std::string all = dir / "all.ms3d";
    ASSERT_EQ(RunProgram({"--bones", "--animation", bones}), kExitWritten);
    ASSERT_EQ(RunProgram({"--all", all}), kExitWritten);
    // Animation 12 bytes, joint count 2, Hip 93, Spine 93 + 2 keys of 16.
    const std::size_t tail = 12 + 2 + 93 + 93 + 2 * 16;
    const std::vector<std::uint8_t> bonesBytes = ReadFileBytes(bones);
    const std::vector<std::uint8_t> allBytes = ReadFileBytes(all);
    ASSERT_GE(bonesBytes.size(), tail);
    ASSERT_GE(allBytes.size(), tail);
    EXPECT_EQ(std::vector<std::uint8_t>(bonesBytes.end() - tail, bonesBytes.end()),
              std::vector<std::uint8_t>(allBytes.end() - tail, allBytes.end()));

    ASSERT_TRUE(AssimpAccepts(all));
    EXPECT_EQ(AssimpParentName(all, "Hip"), "<MS3DJointRoot>");
    EXPECT_EQ(AssimpParentName(all, "Spine"), "Hip");

    // At rest both bones are unturned in the host; their axes x, y, z are
    // the host's, which the file's frame sees as x, -z and y.
    const Vec3 hostX{1, 0, 0};
    const Vec3 hostY{0, 0, -1};
    const Vec3 hostZ{0, 1, 0};
    const AssimpJointFrame hipAtRest = AssimpRestFrame(all, "Hip");
    ASSERT_TRUE(hipAtRest.found);
    EXPECT_TRUE(Near(hipAtRest.origin, {0, 1, 0})); // host (0, 0, 1)
    EXPECT_TRUE(Near(hipAtRest.axes[0], hostX));
    EXPECT_TRUE(Near(hipAtRest.axes[1], hostY));
    EXPECT_TRUE(Near(hipAtRest.axes[2], hostZ));
    const AssimpJointFrame spineAtRest = AssimpRestFrame(all, "Spine");
    ASSERT_TRUE(spineAtRest.found);
    EXPECT_TRUE(Near(spineAtRest.origin, {0, 1.5f, 0})); // host (0, 0, 1.5)
    EXPECT_TRUE(Near(spineAtRest.axes[0], hostX));
    EXPECT_TRUE(Near(spineAtRest.axes[1], hostY));
    EXPECT_TRUE(Near(spineAtRest.axes[2], hostZ));

    // Spine's channel: keys at frames 0 and 6 (0.2 s at 30 fps). Its rest
    // rotation is zero, so the position key Assimp adds is its true place:
    // the rest position.
    const AssimpJointKeys keys = AssimpChannelKeys(all, "Spine");
    ASSERT_TRUE(keys.found);
    EXPECT_EQ(keys.ticksPerSecond, 30.0);
    ASSERT_EQ(keys.rotations.size(), 2u);
    EXPECT_NEAR(keys.rotations[0].first, 0.0, 1e-6);
    EXPECT_NEAR(keys.rotations[1].first, 6.0, 1e-5);
    ASSERT_EQ(keys.positions.size(), 1u);
    EXPECT_TRUE(Near(keys.positions[0].second, {0, 0, 0.5f}));
    EXPECT_FALSE(AssimpChannelKeys(all, "Hip").found);

    // At 0.2 s Spine has turned 45 deg about host Y through its own origin:
    // host x = (1, 0, 0) goes to (c, 0, -s), host z to (s, 0, c); in the
    // file's frame (c, -s, 0) and (s, c, 0), and its y axis stays -z.
    const AssimpJointFrame spineAtKey = AssimpAnimatedFrame(all, "Spine", keys.rotations[1].first);
    ASSERT_TRUE(spineAtKey.found);
    EXPECT_TRUE(Near(spineAtKey.origin, {0, 1.5f, 0}));
    EXPECT_TRUE(Near(spineAtKey.axes[0], {kRootHalf, -kRootHalf, 0}));
    EXPECT_TRUE(Near(spineAtKey.axes[1], hostY));
    EXPECT_TRUE(Near(spineAtKey.axes[2], {kRootHalf, kRootHalf, 0}));
    const AssimpJointFrame spineAtStart = AssimpAnimatedFrame(all, "Spine", keys.rotations[0].first);
    ASSERT_TRUE(spineAtStart.found);
    EXPECT_TRUE(Near(spineAtStart.origin, {0, 1.5f, 0}));
    EXPECT_TRUE(Near(spineAtStart.axes[0], hostX));
    EXPECT_TRUE(Near(spineAtStart.axes[2], hostZ));
}

// No switch: everything, the four boxes ticked. The bottom four vertices on
// Hip (joint 0), the top four on Spine (joint 1: weight 0.7 against Hip's
// 0.3), and every corner Assimp reads weighted to its vertex's joint.
TEST(CliAcceptance, NoSwitchBindsTheBottomToHipAndTheTopToSpine) {
    TempDir dir;
    const std::string path = dir / "demo.ms3d";
    ASSERT_EQ(RunProgram({path}), kExitWritten);
    const Ms3dFile file = ReadMs3dFile(path);
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_EQ(file.joints.size(), 2u);
    EXPECT_EQ(file.joints[0].name, NameField("Hip"));
    EXPECT_EQ(file.joints[1].name, NameField("Spine"));
    ASSERT_EQ(file.vertices.size(), 8u);
    for (std::size_t v = 0; v < 8; ++v)
        EXPECT_EQ(int(file.vertices[v].boneId), v < 4 ? 0 : 1) << "vertex " << v;

    AssimpView view;
    ASSERT_TRUE(AssimpAccepts(path, &view));
    ASSERT_EQ(view.meshes.size(), 1u);
    std::set<std::string> bones;
    for (const AssimpBone& bone : view.meshes[0].bones)
        bones.insert(bone.name);
    EXPECT_EQ(bones, (std::set<std::string>{"Hip", "Spine"}));
    std::vector<std::string> expected;
    for (const BodyFace& face : kBodyFaces) {
        for (std::uint16_t corner : face.corners)
            expected.push_back(corner < 4 ? "Hip" : "Spine");
    }
    EXPECT_EQ(AssimpCornerBones(path), std::vector<std::vector<std::string>>{expected});
}
