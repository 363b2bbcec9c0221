// One export through the plug-in's export operation of a scene that needs
// every stage at once, read back field by field and compared with values
// worked out by hand, then opened by Assimp as an independent reader.
//
// The scene (host frame, Z up; times in ticks, 160 per frame, 30 fps,
// range 0..960):
//
//   Prop     old-style bone, root, at (4, 3, 0)
//   Pelvis   bone, root: rotation keys 0 (none) and 480 (+90 deg about Z),
//            position keys 0 (0, 0, 2) and 960 (0, 1, 2), found by the
//            controller's key search
//     Chest  bone at (0, 0, 4), turned +90 deg about Z
//       Neck bone 0.0003 above Chest: merged into Chest
//         Head  bone at (0, 0, 5): its parent becomes Chest
//       Arm  bone, not selected: dropped
//         Hand  bone at (2, 0, 4): its parent becomes Chest; keys only in
//               Euler XYZ (X 0 and 480, Z 320) and Position XYZ (Y 960)
//               float tracks
//   Cam      camera, ignored
//   Crate    mesh, two faces folded at 90 deg in one smoothing group, Skin
//            over Pelvis, Neck, Arm and Prop; material Wood
//   Lamp     light, ignored
//   Barrel   hidden mesh turned +90 deg about Z, two folded faces in two
//            smoothing groups, Physique (rigid) on Hand, Head and Arm;
//            material Wood again
//   Dummy01  dummy helper, ignored
//     Plate  mesh, one face in smoothing groups 1, 3 and 10; material Steel
//   Gem      mesh, one face; a multi/sub-object material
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
#include <vector>

#include "assimp_oracle.h"
#include "assimp_skeleton.h"
#include "memhost/memory_scene.h"
#include "host/quat.h"
#include "ms3d_file_reader.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/options_dialog.h"
#include "test_support.h"
#include "vec3_near.h"

namespace {

const HINSTANCE kTestModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7e57));

const float kHalfPi = 1.5707964f;
const float kRootHalf = 0.70710678f; // 1 / sqrt(2)

Matrix3 Translation(float x, float y, float z) { return TransMatrix(Point3(x, y, z)); }

// Rotation about Z by the angle, then the translation.
Matrix3 TurnedAboutZ(float angle, float x, float y, float z) {
    Matrix3 nodeToWorld = RotateZMatrix(angle);
    nodeToWorld.SetTrans(Point3(x, y, z));
    return nodeToWorld;
}

MemNode& AddBone(MemScene& scene, const std::string& name, MemNode* parent, const Matrix3& nodeToWorld) {
    MemNode& bone = scene.AddNode(name, parent);
    bone.SetObject(scene.MakeBoneObject())
        .SetNodeTM(nodeToWorld)
        .SetTMController(scene.MakeTMController())
        .SetSelected(true);
    return bone;
}

struct Bones {
    MemNode* prop;
    MemNode* pelvis;
    MemNode* chest;
    MemNode* neck;
    MemNode* head;
    MemNode* arm;
    MemNode* hand;
};

Bones AddSkeleton(MemScene& scene) {
    Bones b{};
    b.prop = &scene.AddNode("Prop");
    b.prop->SetObject(scene.MakeOldBone()).SetNodeTM(Translation(4, 3, 0)).SetSelected(true);

    // Keys found by the controller's key search; the node's keys shape its
    // transform at those times.
    MemTMController* pelvisKeys = scene.MakeTMController();
    pelvisKeys->AddRotationKeyTimes({0, 480}).AddPositionKeyTimes({0, 960});
    b.pelvis = &AddBone(scene, "Pelvis", nullptr, Translation(0, 0, 2));
    b.pelvis->SetTMController(pelvisKeys)
        .SetRotationKey(0, Quat())
        .SetEulerRotationKey(480, 0, 0, kHalfPi)
        .SetPositionKey(0, Point3(0, 0, 2))
        .SetPositionKey(960, Point3(0, 1, 2));

    b.chest = &AddBone(scene, "Chest", b.pelvis, TurnedAboutZ(kHalfPi, 0, 0, 4));
    b.neck = &AddBone(scene, "Neck", b.chest, Translation(0, 0, 4.0003f));
    b.head = &AddBone(scene, "Head", b.neck, Translation(0, 0, 5));
    b.arm = &AddBone(scene, "Arm", b.chest, Translation(1, 0, 4));
    b.arm->SetSelected(false);

    // No key the search could find: the keys are read from the float tracks.
    MemTMController* handTracks = scene.MakeTMController();
    handTracks->SetPositionController(scene.MakePositionXYZ({}, {960}, {}))
        .SetRotationController(scene.MakeEulerXYZ({0, 480}, {}, {320}));
    b.hand = &AddBone(scene, "Hand", b.arm, Translation(2, 0, 4));
    b.hand->SetTMController(handTracks)
        .SetRotationKey(0, Quat())
        .SetEulerRotationKey(320, 0, 0, kHalfPi)
        .SetEulerRotationKey(480, kHalfPi, 0, 0)
        .SetPositionKey(0, Point3(2, 0, 4))
        .SetPositionKey(480, Point3(2, 0, 4))
        .SetPositionKey(960, Point3(2, 0, 5));
    return b;
}

struct Materials {
    MemStdMat* wood;
    MemStdMat* steel;
    MemMtl* multi;
};

Materials MakeMaterials(MemScene& scene) {
    Materials m{};
    m.wood = scene.MakeStdMat("Wood");
    m.wood->SetAmbient(Color(0.25f, 0.125f, 0.0625f))
        .SetDiffuse(Color(0.5f, 0.25f, 0.125f))
        .SetSpecular(Color(0.75f, 0.75f, 0.75f))
        .SetShinStr(0.25f)
        .SetOpacity(1.0f)
        .SetSubTexmap(ID_DI, scene.MakeBitmapTex("C:\\textures\\wood.jpg"));
    m.steel = scene.MakeStdMat("Steel");
    m.steel->SetAmbient(Color(0.125f, 0.25f, 0.375f))
        .SetDiffuse(Color(0.25f, 0.5f, 0.75f))
        .SetSpecular(Color(1, 1, 1))
        .SetShinStr(0.5f)
        .SetOpacity(0.5f)
        .SetSubTexmap(ID_DI, scene.MakeTexmap())
        .SetSubTexmap(ID_OP, scene.MakeBitmapTex("D:/tex/mask.tga"));
    m.multi = scene.MakeMtl("Multi");
    m.multi->AddSubMtl(m.wood).AddSubMtl(m.steel);
    return m;
}

void BuildEveryStageScene(MemScene& scene) {
    scene.SetTime(160, 30, 0, 960);
    const Bones b = AddSkeleton(scene);
    const Materials m = MakeMaterials(scene);

    scene.AddNode("Cam").SetObject(scene.MakeCamera()).SetNodeTM(Translation(0, -10, 2));

    // Two faces sharing the edge v0 v1: one in the plane z = 0 facing +z, one
    // in x = 0 facing +x.
    MemNode& crate = scene.AddNode("Crate");
    crate.SetObject(scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                                                  {{0, 2, 1, 1}, {0, 1, 3, 1}},
                                                  {{0, 0, 0}, {1, 0.25f, 0}, {0.5f, 1, 0}, {1, 1, 0}},
                                                  {{0, 1, 2}, {0, 3, 1}})))
        .SetNodeTM(Translation(1, 2, 3))
        .SetMaterial(m.wood);
    MemSkin* skin = scene.MakeSkin();
    const int onPelvis = skin->AddBone(b.pelvis);
    const int onNeck = skin->AddBone(b.neck);
    const int onArm = skin->AddBone(b.arm);
    const int onProp = skin->AddBone(b.prop);
    skin->Context(&crate)
        .AddPoint({{onPelvis, 1.0f}})
        .AddPoint({{onPelvis, 0.4f}, {onNeck, 0.6f}})
        .AddPoint({{onArm, 0.5f}, {onPelvis, 0.5f}}) // a tie: the first one wins
        .AddPoint({{onProp, 1.0f}});
    crate.AddModifier(skin);

    scene.AddNode("Lamp").SetObject(scene.MakeLight()).SetNodeTM(Translation(0, 0, 10));

    // A wall in y = 0 facing -y and a floor in z = 0 facing +z, in two
    // smoothing groups; the node turns them to face +x and +z.
    MemNode& barrel = scene.AddNode("Barrel");
    barrel.SetObject(scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, -1, 0}},
                                                   {{0, 1, 2, 1u << 0}, {0, 3, 1, 1u << 1}})))
        .SetNodeTM(TurnedAboutZ(kHalfPi, -2, 0, 0))
        .SetMaterial(m.wood)
        .SetHidden(true);
    MemPhysique* physique = scene.MakePhysique();
    physique->Context(&barrel)
        .AddRigidVertices(2, b.hand)
        .AddRigidVertex(b.head)
        .AddRigidVertex(b.arm);
    barrel.AddModifier(physique);

    MemNode& dummy = scene.AddNode("Dummy01");
    dummy.SetObject(scene.MakeDummy()).SetNodeTM(Translation(0, 0, -1));
    scene.AddNode("Plate", &dummy)
        .SetObject(scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                                 {{0, 1, 2, (1u << 0) | (1u << 2) | (1u << 9)}},
                                                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})))
        .SetNodeTM(Translation(0, 0, -1))
        .SetMaterial(m.steel);

    scene.AddNode("Gem")
        .SetObject(scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 2, 0}})))
        .SetMaterial(m.multi);
}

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

void ExpectTriangle(const FileTriangle& t, std::array<std::uint16_t, 3> vertices, std::array<Vec3, 3> normals,
                    Vec3 s, Vec3 tt, std::uint8_t smoothing, std::uint8_t group) {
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

void ExpectJoint(const FileJoint& joint, const char* name, const char* parent, const Vec3& rotation,
                 const Vec3& position) {
    EXPECT_EQ(joint.flags, 0);
    EXPECT_EQ(joint.name, NameField(name));
    EXPECT_EQ(joint.parentName, NameField(parent));
    EXPECT_TRUE(Near(joint.rotation, rotation)) << name << " rotation";
    EXPECT_TRUE(Near(joint.position, position)) << name << " position";
}

} // namespace

TEST_F(EndToEnd, EveryStageInOneExport) {
    BuildEveryStageScene(scene);
    const std::string path = dir / "Every.MS3D";
    EXPECT_EQ(Export(path, {ClickOn(IDC_SELECTED_BONES_ONLY), ClickOn(IDC_ALL)}), 1);

    // 5 joints, 4 + 4 + 3 + 3 vertices, 2 + 2 + 1 + 1 faces, Wood, Steel and
    // Multi, Pelvis 2 + Hand 3 rotation keys, Pelvis 2 + Hand 1 position keys,
    // 4 groups. No other box: the bindings met nothing to complain about.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Done");
    EXPECT_EQ(boxes.Boxes()[0].text, SummaryText(5, 14, 6, 3, 5, 3, 4));
    EXPECT_EQ(scene.Counters().Outstanding(), 0);
    EXPECT_EQ(scene.Counters().badReleases, 0);

    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"every.ms3d"});
    const std::string written = dir / "every.ms3d";
    // 14 + (2 + 14 * 15) + (2 + 6 * 70) + (2 + 40 + 40 + 38 + 38) + (2 + 3 * 361)
    // + 12 + (2 + 157 + 93 + 93 + 157 + 93)
    EXPECT_EQ(ReadFileBytes(written).size(), 2498u);
    const Ms3dFile file = ReadMs3dFile(written);
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_EQ(file.signature, "MS3D000000");
    EXPECT_EQ(file.version, 4);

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

    // Triangles. Crate's faces face +y and +x in the file's frame and share
    // one smoothing group, so the fold's two vertices get the mean of both;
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

    // Groups in enumeration order; the hidden Barrel is among them, the
    // camera, light and dummy are not.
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

    // Materials in order of first use: Wood (shared), Steel, and the
    // default record for the multi/sub-object material.
    ASSERT_EQ(file.materials.size(), 3u);
    const FileMaterial& wood = file.materials[0];
    EXPECT_EQ(wood.name, NameField("Wood"));
    EXPECT_EQ(wood.ambient, (std::array<float, 4>{0.25f, 0.125f, 0.0625f, 1}));
    EXPECT_EQ(wood.diffuse, (std::array<float, 4>{1, 1, 1, 1})); // the bitmap stands in for the colour
    EXPECT_EQ(wood.specular, (std::array<float, 4>{0.75f, 0.75f, 0.75f, 1}));
    EXPECT_EQ(wood.emissive, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(wood.shininess, 96.0f); // 128 * (1 - 0.25)
    EXPECT_EQ(wood.transparency, 1.0f);
    EXPECT_EQ(wood.mode, 2);
    EXPECT_EQ(wood.texture, NameField("wood.jpg", 128));
    EXPECT_EQ(wood.alphamap, NameField("", 128));

    const FileMaterial& steel = file.materials[1];
    EXPECT_EQ(steel.name, NameField("Steel"));
    EXPECT_EQ(steel.ambient, (std::array<float, 4>{0.125f, 0.25f, 0.375f, 1}));
    EXPECT_EQ(steel.diffuse, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1})); // a procedural map: colour kept
    EXPECT_EQ(steel.specular, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(steel.emissive, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(steel.shininess, 64.0f); // 128 * (1 - 0.5)
    EXPECT_EQ(steel.transparency, 0.5f);
    EXPECT_EQ(steel.mode, 2);
    EXPECT_EQ(steel.texture, NameField("", 128));
    EXPECT_EQ(steel.alphamap, NameField("mask.tga", 128));

    const FileMaterial& standIn = file.materials[2];
    EXPECT_EQ(standIn.name, NameField("Material01"));
    EXPECT_EQ(standIn.ambient, (std::array<float, 4>{0.8f, 0.8f, 0.8f, 1}));
    EXPECT_EQ(standIn.diffuse, (std::array<float, 4>{0.16f, 0.43f, 0.52f, 1}));
    EXPECT_EQ(standIn.specular, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(standIn.emissive, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(standIn.shininess, 0.0f);
    EXPECT_EQ(standIn.transparency, 1.0f);
    EXPECT_EQ(standIn.mode, 2);
    EXPECT_EQ(standIn.texture, NameField("", 128));
    EXPECT_EQ(standIn.alphamap, NameField("", 128));

    EXPECT_EQ(file.framesPerSecond, 30.0f);
    EXPECT_EQ(file.currentTime, 0.0f);
    EXPECT_EQ(file.totalFrames, 6);

    // Joints. A root's rest pose carries the turn from Z up to Y up; a
    // child's is relative to its parent, where that turn cancels. Keys are
    // relative to the rest pose at tick 0, in time order, in seconds
    // (ticks / 160 / 30).
    ASSERT_EQ(file.joints.size(), 5u);
    const FileJoint& pelvis = file.joints[0];
    ExpectJoint(pelvis, "Pelvis", "", {-kHalfPi, 0, 0}, {0, 2, 0});
    ASSERT_EQ(pelvis.rotationKeys.size(), 2u);
    ExpectKey(pelvis.rotationKeys[0], 0.0f, {0, 0, 0});
    ExpectKey(pelvis.rotationKeys[1], 0.1f, {0, 0, kHalfPi});
    ASSERT_EQ(pelvis.positionKeys.size(), 2u);
    ExpectKey(pelvis.positionKeys[0], 0.0f, {0, 0, 0});
    // (0, 1, 2) against (0, 0, 2) at rest; for a root both frame turns
    // cancel in the key, so it stays in the host's frame.
    ExpectKey(pelvis.positionKeys[1], 0.2f, {0, 1, 0});

    // Chest: turned +90 deg about Z, 2 above Pelvis.
    const FileJoint& chest = file.joints[1];
    ExpectJoint(chest, "Chest", "Pelvis", {0, 0, kHalfPi}, {0, 0, 2});
    EXPECT_TRUE(chest.rotationKeys.empty());
    EXPECT_TRUE(chest.positionKeys.empty());

    // Head hangs from Chest through the merged Neck: 1 above it, and
    // unturned where Chest is turned.
    const FileJoint& head = file.joints[2];
    ExpectJoint(head, "Head", "Chest", {0, 0, -kHalfPi}, {0, 0, 1});
    EXPECT_TRUE(head.rotationKeys.empty());
    EXPECT_TRUE(head.positionKeys.empty());

    // Hand hangs from Chest through the dropped Arm: world offset (2, 0, 0)
    // seen from Chest's turned axes is (0, -2, 0). Its keys come from the
    // float tracks (X: 0, 480; Z: 320; Y of position: 960), sorted.
    const FileJoint& hand = file.joints[3];
    ExpectJoint(hand, "Hand", "Chest", {0, 0, -kHalfPi}, {0, -2, 0});
    ASSERT_EQ(hand.rotationKeys.size(), 3u);
    ExpectKey(hand.rotationKeys[0], 0.0f, {0, 0, 0});
    ExpectKey(hand.rotationKeys[1], 2.0f / 30.0f, {0, 0, kHalfPi});
    ExpectKey(hand.rotationKeys[2], 0.1f, {kHalfPi, 0, 0});
    ASSERT_EQ(hand.positionKeys.size(), 1u);
    ExpectKey(hand.positionKeys[0], 0.2f, {0, 0, 1}); // (2, 0, 5) against (2, 0, 4)

    const FileJoint& prop = file.joints[4];
    ExpectJoint(prop, "Prop", "", {-kHalfPi, 0, 0}, {4, 0, -3});
    EXPECT_TRUE(prop.rotationKeys.empty());
    EXPECT_TRUE(prop.positionKeys.empty());

    // Assimp: one mesh per group, every corner weighted to its vertex's joint.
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
