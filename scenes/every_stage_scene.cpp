// The every-stage scene, piece by piece: the skeleton, the materials, then the
// nodes that use them.
#include "scenes/every_stage_scene.h"

#include "host/quat.h"

namespace {

// Builds the scene in the order its parts depend on one another: bones first, then materials, then
// the nodes that use them. The pointers later steps need travel in two small structs, while the
// scene keeps ownership of what they point to. Placements and position keys are in world space,
// even for nodes with a parent.
const float kHalfPi = 1.5707964f;

Matrix3 Translation(float x, float y, float z) { return TransMatrix(Point3(x, y, z)); }

// Rotation about Z by the angle, then the translation.
Matrix3 TurnedAboutZ(float angle, float x, float y, float z) {
    // SetTrans writes only the translation, after the rotation is in place, so the angle never
    // swings the position: Chest, turned 90 degrees, still sits at exactly (0, 0, 4).
    Matrix3 nodeToWorld = RotateZMatrix(angle);
    nodeToWorld.SetTrans(Point3(x, y, z));
    return nodeToWorld;
}

// Selects the bone and gives it a controller without keys; callers override either afterwards, as
// Pelvis and Hand do with the controller and Arm with the selection.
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

    // Bone collection follows a redirect only once, so Head and Hand reach a parent with a joint
    // only because Chest, which stands in for Neck and Arm, is itself kept.
    b.chest = &AddBone(scene, "Chest", b.pelvis, TurnedAboutZ(kHalfPi, 0, 0, 4));
    b.neck = &AddBone(scene, "Neck", b.chest, Translation(0, 0, 4.0003f));
    b.head = &AddBone(scene, "Head", b.neck, Translation(0, 0, 5));
    b.arm = &AddBone(scene, "Arm", b.chest, Translation(1, 0, 4));
    b.arm->SetSelected(false);

    // No key the search could find: the keys are read from the float tracks.
    MemTMController* handTracks = scene.MakeTMController();
    // These lists give key times per axis; the values come from the node's keys below, so Y time
    // 960 goes with a move along Z. The rotation times combine to 0, 320 and 480, each with its
    // own rotation key.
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
    // The colour components are sums of powers of two, so floats hold them exactly.
    m.wood->SetAmbient(Color(0.25f, 0.125f, 0.0625f))
        .SetDiffuse(Color(0.5f, 0.25f, 0.125f))
        .SetSpecular(Color(0.75f, 0.75f, 0.75f))
        .SetShinStr(0.25f)
        .SetOpacity(1.0f)
        .SetSubTexmap(ID_DI, scene.MakeBitmapTex("C:\\textures\\wood.jpg"));
    m.steel = scene.MakeStdMat("Steel");
    // Unlike Wood, the diffuse slot holds a map not made as a bitmap, and the bitmap sits in the
    // opacity slot.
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

} // namespace

void BuildEveryStageScene(MemScene& scene) {
    // The range is 6 frames (960 / 160), so the keys at 320 and 480 fall on frames 2 and 3.
    scene.SetTime(160, 30, 0, 960);
    const Bones b = AddSkeleton(scene);
    const Materials m = MakeMaterials(scene);

    scene.AddNode("Cam").SetObject(scene.MakeCamera()).SetNodeTM(Translation(0, -10, 2));

    // Two faces sharing the edge v0 v1: one in the plane z = 0 facing +z, one
    // in x = 0 facing +x.
    MemNode& crate = scene.AddNode("Crate");
    // Vertex 1 takes texture vertex 2 (0.5, 1) in the first face but 3 (1, 1) in the second, so
    // one texture coordinate cannot serve it in both, although the faces share a smoothing group.
    crate
        .SetObject(
            scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1, 1}, {0, 1, 3, 1}},
                                          {{0, 0, 0}, {1, 0.25f, 0}, {0.5f, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {0, 3, 1}})))
        .SetNodeTM(Translation(1, 2, 3))
        .SetMaterial(m.wood);
    MemSkin* skin = scene.MakeSkin();
    const int onPelvis = skin->AddBone(b.pelvis);
    const int onNeck = skin->AddBone(b.neck);
    const int onArm = skin->AddBone(b.arm);
    const int onProp = skin->AddBone(b.prop);
    // One AddPoint per mesh vertex, in vertex order; the count must stay equal to the mesh's four.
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
    // The turn takes (x, y) to (-y, x), so vertex 1 at (1, 0, 0) lands at (-2, 1, 0).
    barrel
        .SetObject(scene.MakeMeshObject(
            MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, -1, 0}}, {{0, 1, 2, 1u << 0}, {0, 3, 1, 1u << 1}})))
        .SetNodeTM(TurnedAboutZ(kHalfPi, -2, 0, 0))
        .SetMaterial(m.wood)
        .SetHidden(true);
    MemPhysique* physique = scene.MakePhysique();
    // Two vertices on Hand, then one each on Head and Arm, cover the mesh's four.
    physique->Context(&barrel).AddRigidVertices(2, b.hand).AddRigidVertex(b.head).AddRigidVertex(b.arm);
    barrel.AddModifier(physique);

    MemNode& dummy = scene.AddNode("Dummy01");
    dummy.SetObject(scene.MakeDummy()).SetNodeTM(Translation(0, 0, -1));
    scene.AddNode("Plate", &dummy)
        .SetObject(scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                                 {{0, 1, 2, (1u << 0) | (1u << 2) | (1u << 9)}},
                                                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})))
        .SetNodeTM(Translation(0, 0, -1))
        .SetMaterial(m.steel);

    // Smoothing mask 0 puts the face in no group.
    scene.AddNode("Gem")
        .SetObject(scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 2, 0}})))
        .SetMaterial(m.multi);
}
