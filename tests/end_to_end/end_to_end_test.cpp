// One export through the plug-in's export operation of a scene that needs
// every stage at once, read back field by field and compared with values
// worked out by hand, then opened by Assimp as an independent reader.
//
// The scene is BuildEveryStageScene (scenes/every_stage_scene.h).
//
// Exported with "Selected bones only" and then "All". Joints are collected
// Prop, Pelvis, Chest, Head, Hand; the neighbour-swapping order pass of an
// odd number of joints walks Prop, which names no neighbour, to the end:
// Pelvis 0, Chest 1, Head 2, Hand 3, Prop 4.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/assimp_oracle.h"
#include "support/assimp_skeleton.h"
#include "memhost/memory_scene.h"
#include "host/quat.h"
#include "support/ms3d_file_reader.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/options_dialog.h"
#include "scenes/every_stage_scene.h"
#include "scenes/pal_rate_scene.h"
#include "support/test_support.h"
#include "support/vec3_near.h"

namespace {

const HINSTANCE kTestModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7e57));

const float kHalfPi = 1.5707964f;
const float kRootHalf = 0.70710678f; // 1 / sqrt(2)

class EndToEnd : public ::testing::Test {
protected:
    EndToEnd() { DllMain(kTestModule, DLL_PROCESS_ATTACH, nullptr); }

    int Export(const std::string& path, std::vector<DialogAction> clicks) {
        SetDialogActions(std::move(clicks));
        CMs3dExporter exporter;
        return exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene);
    }

    MemScene scene;
    TempDir dir;
    BoxRecorder boxes;
};

void ExpectTriangle(const FileTriangle& t, std::array<std::uint16_t, 3> vertices, std::array<Vec3, 3> normals, Vec3 s,
                    Vec3 tt, std::uint8_t smoothing, std::uint8_t group) {
    EXPECT_EQ(t.flags, 0);
    EXPECT_EQ(t.vertexIndices, vertices);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(Near(t.normals[c], normals[c])) << "corner " << c;
    EXPECT_EQ(t.s, s);
    EXPECT_EQ(t.t, tt);
    EXPECT_EQ(int(t.smoothingGroup), int(smoothing));
    EXPECT_EQ(int(t.groupIndex), int(group));
}

void ExpectKey(const FileKey& key, float seconds, const Vec3& value) {
    EXPECT_FLOAT_EQ(key.time, seconds);
    EXPECT_TRUE(Near(key.value, value)) << "key at " << seconds << " s";
}

// A key as worked out by hand: seconds and value.
struct ExpectedKey {
    float seconds;
    Vec3 value;
};

// A joint as worked out by hand, its keys in time order.
struct ExpectedJoint {
    const char* name;
    const char* parent;
    Vec3 rotation;
    Vec3 position;
    std::vector<ExpectedKey> rotationKeys;
    std::vector<ExpectedKey> positionKeys;
};

void ExpectKeys(const std::vector<FileKey>& keys, const std::vector<ExpectedKey>& expected) {
    ASSERT_EQ(keys.size(), expected.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        ExpectKey(keys[k], expected[k].seconds, expected[k].value);
}

void ExpectJoint(const FileJoint& joint, const ExpectedJoint& expected) {
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(joint.flags, 0);
    EXPECT_EQ(joint.name, NameField(expected.name));
    EXPECT_EQ(joint.parentName, NameField(expected.parent));
    EXPECT_TRUE(Near(joint.rotation, expected.rotation)) << "rotation";
    EXPECT_TRUE(Near(joint.position, expected.position)) << "position";
    ExpectKeys(joint.rotationKeys, expected.rotationKeys);
    ExpectKeys(joint.positionKeys, expected.positionKeys);
}

// A material record's fields, compared as one (a failure prints them all).
auto Fields(const FileMaterial& m) {
    return std::make_tuple(m.name, m.ambient, m.diffuse, m.specular, m.emissive, m.shininess, m.transparency,
                           int(m.mode), m.texture, m.alphamap);
}

FileMaterial Material(const char* name, std::array<float, 4> ambient, std::array<float, 4> diffuse,
                      std::array<float, 4> specular, float shininess, float transparency, const char* texture,
                      const char* alphamap) {
    return FileMaterial{NameField(name),
                        ambient,
                        diffuse,
                        specular,
                        {0, 0, 0, 1},
                        shininess,
                        transparency,
                        2,
                        NameField(texture, 128),
                        NameField(alphamap, 128)};
}

// BuildEveryStageScene exported with "Selected bones only" and then "All",
// and read back.
class EveryStageExport : public EndToEnd {
protected:
    void SetUp() override {
        BuildEveryStageScene(scene);
        EXPECT_EQ(Export(dir / "Every.MS3D", {ClickOn(IDC_SELECTED_BONES_ONLY), ClickOn(IDC_ALL)}), 1);
        file = ReadMs3dFile(written);
        ASSERT_TRUE(file.read) << file.error;
    }

    const std::string written = dir / "every.ms3d";
    Ms3dFile file;
};

} // namespace

TEST_F(EveryStageExport, ShowsOneSummaryAndGivesEverythingBack) {
    // 5 joints, 4 + 4 + 3 + 3 vertices, 2 + 2 + 1 + 1 faces, Wood, Steel and
    // Multi, Pelvis 2 + Hand 3 rotation keys, Pelvis 2 + Hand 1 position keys,
    // 4 groups. No other box: the bindings met nothing to complain about.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Done");
    EXPECT_EQ(boxes.Boxes()[0].text, SummaryText(5, 14, 6, 3, 5, 3, 4));
    EXPECT_EQ(scene.Counters().Outstanding(), 0);
    EXPECT_EQ(scene.Counters().badReleases, 0);

    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"every.ms3d"});
    // 14 + (2 + 14 * 15) + (2 + 6 * 70) + (2 + 40 + 40 + 38 + 38) + (2 + 3 * 361)
    // + 12 + (2 + 157 + 93 + 93 + 157 + 93)
    EXPECT_EQ(ReadFileBytes(written).size(), 2498u);
    EXPECT_EQ(file.signature, "MS3D000000");
    EXPECT_EQ(file.version, 4);
}

TEST_F(EveryStageExport, VerticesArePlacedAndBoundToTheirJoints) {
    // Vertices: host (x, y, z) placed by the node transform, then (x, z, -y).
    struct Vertex {
        Vec3 position;
        std::uint8_t boneId;
    };
    const Vertex expectedVertices[] = {
        // Crate at (1, 2, 3); Skin: Pelvis; Neck -> Chest; the tie Arm -> Chest; Prop
        {{1, 3, -2}, 0},
        {{1, 3, -3}, 1},
        {{2, 3, -2}, 1},
        {{1, 4, -2}, 4},
        // Barrel turned about Z, (x, y, z) -> (-y, x, z), then at (-2, 0, 0);
        // Physique: Hand, Hand, Head, Arm -> Chest
        {{-2, 0, 0}, 3},
        {{-2, 0, -1}, 3},
        {{-2, 1, -1}, 2},
        {{-1, 0, 0}, 1},
        // Plate at (0, 0, -1), no modifier
        {{0, -1, 0}, 255},
        {{1, -1, 0}, 255},
        {{0, -1, -1}, 255},
        // Gem where it is built, no modifier
        {{0, 0, 0}, 255},
        {{0, 1, 0}, 255},
        {{1, 1, 0}, 255},
    };
    ASSERT_EQ(file.vertices.size(), 14u);
    for (std::size_t v = 0; v < file.vertices.size(); ++v) {
        SCOPED_TRACE("vertex " + std::to_string(v));
        EXPECT_EQ(file.vertices[v].flags, 0);
        EXPECT_TRUE(Near(file.vertices[v].position, expectedVertices[v].position));
        EXPECT_EQ(int(file.vertices[v].boneId), int(expectedVertices[v].boneId));
        EXPECT_EQ(file.vertices[v].referenceCount, 0);
    }
}

TEST_F(EveryStageExport, TrianglesKeepTheirCornersNormalsAndSmoothing) {
    // Crate's faces face +y and +x in the file's frame and share one
    // smoothing group, so the fold's two vertices get the mean of both;
    // Barrel's faces (+x, +y) are in two groups and stay flat. t = 1 - v.
    const Vec3 up{0, 1, 0};
    const Vec3 east{1, 0, 0};
    const Vec3 fold{kRootHalf, kRootHalf, 0};
    const Vec3 back{0, 0, -1};
    ASSERT_EQ(file.triangles.size(), 6u);
    ExpectTriangle(file.triangles[0], {0, 2, 1}, {fold, up, fold}, {0, 1, 0.5f}, {1, 0.75f, 0}, 1, 0);
    ExpectTriangle(file.triangles[1], {0, 1, 3}, {fold, fold, east}, {0, 1, 1}, {1, 0, 0.75f}, 1, 0);
    ExpectTriangle(file.triangles[2], {4, 5, 6}, {east, east, east}, {0, 0, 0}, {0, 0, 0}, 1, 1);
    ExpectTriangle(file.triangles[3], {4, 7, 5}, {up, up, up}, {0, 0, 0}, {0, 0, 0}, 2, 1);
    // Groups 1, 3 and 10: bits 0 and 2 of the byte; group 10 is dropped.
    ExpectTriangle(file.triangles[4], {8, 9, 10}, {up, up, up}, {0, 1, 0}, {1, 1, 0}, 5, 2);
    ExpectTriangle(file.triangles[5], {11, 12, 13}, {back, back, back}, {0, 0, 0}, {0, 0, 0}, 0, 3);
}

// Groups in enumeration order; the hidden Barrel is among them, the camera,
// light and dummy are not.
TEST_F(EveryStageExport, GroupsInEnumerationOrder) {
    ASSERT_EQ(file.groups.size(), 4u);
    const char* groupNames[] = {"Crate", "Barrel", "Plate", "Gem"};
    const std::vector<std::uint16_t> groupTriangles[] = {{0, 1}, {2, 3}, {4}, {5}};
    const std::uint8_t groupMaterials[] = {0, 0, 1, 2};
    for (std::size_t g = 0; g < 4; ++g) {
        SCOPED_TRACE(groupNames[g]);
        EXPECT_EQ(file.groups[g].flags, 0);
        EXPECT_EQ(file.groups[g].name, NameField(groupNames[g]));
        EXPECT_EQ(file.groups[g].triangleIndices, groupTriangles[g]);
        EXPECT_EQ(int(file.groups[g].materialIndex), int(groupMaterials[g]));
    }
}

// Materials in order of first use: Wood (shared), Steel, and the default
// record for the multi/sub-object material; emissive black, mode 2.
TEST_F(EveryStageExport, MaterialsInOrderOfFirstUse) {
    const FileMaterial expected[] = {
        // The bitmap stands in for the colour: diffuse white; 128 * (1 - 0.25).
        Material("Wood", {0.25f, 0.125f, 0.0625f, 1}, {1, 1, 1, 1}, {0.75f, 0.75f, 0.75f, 1}, 96, 1, "wood.jpg", ""),
        // A procedural map: colour kept; 128 * (1 - 0.5).
        Material("Steel", {0.125f, 0.25f, 0.375f, 1}, {0.25f, 0.5f, 0.75f, 1}, {1, 1, 1, 1}, 64, 0.5f, "", "mask.tga"),
        Material("Material01", {0.8f, 0.8f, 0.8f, 1}, {0.16f, 0.43f, 0.52f, 1}, {0, 0, 0, 1}, 0, 1, "", ""),
    };
    ASSERT_EQ(file.materials.size(), 3u);
    for (std::size_t m = 0; m < 3; ++m)
        EXPECT_EQ(Fields(file.materials[m]), Fields(expected[m])) << FieldText(expected[m].name);
}

// Joints. A root's rest pose carries the turn from Z up to Y up; a child's
// is relative to its parent, where that turn cancels. Keys are relative to
// the rest pose at tick 0, in time order, in seconds (ticks / 160 / 30).
TEST_F(EveryStageExport, TimeAndJointsWithTheirKeys) {
    EXPECT_EQ(file.framesPerSecond, 30.0f);
    EXPECT_EQ(file.currentTime, 0.0f);
    EXPECT_EQ(file.totalFrames, 6);

    const ExpectedJoint expected[] = {
        // (0, 1, 2) against (0, 0, 2) at rest; for a root both frame turns
        // cancel in the key, so it stays in the host's frame.
        {"Pelvis",
         "",
         {-kHalfPi, 0, 0},
         {0, 2, 0},
         {{0.0f, {0, 0, 0}}, {0.1f, {0, 0, kHalfPi}}},
         {{0.0f, {0, 0, 0}}, {0.2f, {0, 1, 0}}}},
        // Chest: turned +90 deg about Z, 2 above Pelvis.
        {"Chest", "Pelvis", {0, 0, kHalfPi}, {0, 0, 2}, {}, {}},
        // Head hangs from Chest through the merged Neck: 1 above it, and
        // unturned where Chest is turned.
        {"Head", "Chest", {0, 0, -kHalfPi}, {0, 0, 1}, {}, {}},
        // Hand hangs from Chest through the dropped Arm: world offset
        // (2, 0, 0) seen from Chest's turned axes is (0, -2, 0). Its keys come
        // from the float tracks (X: 0, 480; Z: 320; Y of position: 960),
        // sorted; its position key is (2, 0, 5) against (2, 0, 4).
        {"Hand",
         "Chest",
         {0, 0, -kHalfPi},
         {0, -2, 0},
         {{0.0f, {0, 0, 0}}, {2.0f / 30.0f, {0, 0, kHalfPi}}, {0.1f, {kHalfPi, 0, 0}}},
         {{0.2f, {0, 0, 1}}}},
        {"Prop", "", {-kHalfPi, 0, 0}, {4, 0, -3}, {}, {}},
    };
    ASSERT_EQ(file.joints.size(), 5u);
    for (std::size_t j = 0; j < 5; ++j)
        ExpectJoint(file.joints[j], expected[j]);
}

// Assimp: one mesh per group, every corner weighted to its vertex's joint.
TEST_F(EveryStageExport, AssimpReadsTheSameModel) {
    AssimpView view;
    ASSERT_TRUE(AssimpAccepts(written, &view));
    ASSERT_EQ(view.meshes.size(), 4u);
    const unsigned triangles[] = {2, 2, 1, 1};
    const std::set<std::string> boneNames[] = {{"Chest", "Pelvis", "Prop"}, {"Chest", "Hand", "Head"}, {}, {}};
    for (std::size_t m = 0; m < 4; ++m) {
        SCOPED_TRACE("mesh " + std::to_string(m));
        EXPECT_EQ(view.meshes[m].triangles, triangles[m]);
        std::set<std::string> names;
        for (const AssimpBone& bone : view.meshes[m].bones)
            names.insert(bone.name);
        EXPECT_EQ(names, boneNames[m]);
    }
    const std::vector<std::vector<std::string>> expectedCorners = {
        {"Pelvis", "Chest", "Chest", "Pelvis", "Chest", "Prop"},
        {"Hand", "Hand", "Head", "Hand", "Chest", "Hand"},
        {"", "", ""},
        {"", "", ""},
    };
    EXPECT_EQ(AssimpCornerBones(written), expectedCorners);
    ASSERT_EQ(view.materials.size(), 3u);
    EXPECT_EQ(view.materials[0].name, "Wood");
    EXPECT_EQ(view.materials[0].texture, "wood.jpg");
    EXPECT_EQ(view.materials[2].name, "Material01");
    EXPECT_TRUE(view.HasEdge("<MS3DJointRoot>", "Pelvis"));
    EXPECT_TRUE(view.HasEdge("Pelvis", "Chest"));
    EXPECT_TRUE(view.HasEdge("Chest", "Head"));
    EXPECT_TRUE(view.HasEdge("Chest", "Hand"));
    EXPECT_TRUE(view.HasEdge("<MS3DJointRoot>", "Prop"));
}

// The scene's own time settings reach the file: 25 fps, 2880 ticks of 192 are
// 15 frames, and key times are ticks / 192 / 25 seconds.
TEST_F(EndToEnd, TheSceneTimeSettingsReachTheFile) {
    BuildPalRateScene(scene);
    const std::string path = dir / "pal.ms3d";
    EXPECT_EQ(Export(path, {ClickOn(IDC_ALL)}), 1);

    const Ms3dFile file = ReadMs3dFile(path);
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_EQ(file.framesPerSecond, 25.0f);
    EXPECT_EQ(file.totalFrames, 15);
    ASSERT_EQ(file.joints.size(), 2u);
    const auto times = [](const std::vector<FileKey>& keys) {
        std::vector<float> seconds;
        for (const FileKey& key : keys)
            seconds.push_back(key.time);
        return seconds;
    };
    EXPECT_EQ(FieldText(file.joints[0].name), "Root");
    EXPECT_EQ(times(file.joints[0].rotationKeys), (std::vector<float>{0.0f, 0.3f, 0.6f}));
    EXPECT_EQ(times(file.joints[0].positionKeys), (std::vector<float>{0.0f, 0.6f}));
    EXPECT_EQ(FieldText(file.joints[1].name), "Tip");
    EXPECT_EQ(times(file.joints[1].rotationKeys), (std::vector<float>{0.0f, 0.2f}));
}
