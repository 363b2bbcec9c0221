// The warning scene: one node per box it should raise.
#include "scenes/warning_scene.h"

// Builds one sound bone and four meshes, each spoiled in a single way. Hip comes first because
// both modifiers bind to it.
void BuildWarningScene(MemScene& scene) {
    scene.SetTime(160, 30, 0, 320);
    MemNode& hip = scene.AddNode("Hip");
    hip.SetObject(scene.MakeBoneObject()).SetNodeTM(TransMatrix(Point3(0, 0, 1)));

    MemObject* ghost = scene.MakeMeshObject(MakeBoxMesh(1.0f));
    // The box itself is well formed; this switch alone makes its conversion fail.
    ghost->SetConversionFails(true);
    scene.AddNode("Ghost").SetObject(ghost).SetNodeTM(Matrix3(TRUE));

    // The geometry face is valid; only the texture face is wrong, as its indices may run from 0 to
    // 2.
    scene.AddNode("Torn")
        .SetObject(scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 1}},
                                                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 7}})))
        .SetNodeTM(Matrix3(TRUE));

    MemNode& cloak = scene.AddNode("Cloak");
    cloak.SetObject(scene.MakeMeshObject(MakeBoxMesh(0.5f))).SetNodeTM(TransMatrix(Point3(0, 0, 1)));
    MemSkin* skin = scene.MakeSkin();
    const int onHip = skin->AddBone(&hip);
    // One point more than the box has vertices; Banner below has three fewer.
    skin->Context(&cloak).AddPoints(9, {{onHip, 1.0f}});
    cloak.AddModifier(skin);

    MemNode& banner = scene.AddNode("Banner");
    banner.SetObject(scene.MakeMeshObject(MakeBoxMesh(0.25f))).SetNodeTM(TransMatrix(Point3(2, 0, 1)));
    MemPhysique* physique = scene.MakePhysique();
    physique->Context(&banner).AddRigidVertices(5, &hip);
    banner.AddModifier(physique);
}
