// The demo scene, piece by piece: time settings, the two bones, the body's
// mesh and material, and the Skin modifier that binds it to the bones.
#include "scenes/demo_scene.h"

#include "memhost/memory_controllers.h"
#include "memhost/memory_materials.h"
#include "memhost/memory_mesh.h"
#include "memhost/memory_objects.h"
#include "memhost/memory_skin.h"
#include "host/quat.h"

namespace {

const float kFortyFiveDegrees = 0.78539816f; // 45 degrees in radians

Matrix3 TranslationToWorld(float x, float y, float z) {
    Matrix3 nodeToWorld(TRUE);
    nodeToWorld.SetTrans(Point3(x, y, z));
    return nodeToWorld;
}

MemNode& AddHip(MemScene& scene) {
    MemNode& hip = scene.AddNode("Hip");
    hip.SetObject(scene.MakeBoneObject())
        .SetNodeTM(TranslationToWorld(0, 0, 1))
        .SetTMController(scene.MakeTMController());
    return hip;
}

// Spine turns about world Y through its own origin: the node's rotation keys
// shape its world transform, the controller's key times are what the
// exporter's key search finds.
MemNode& AddSpine(MemScene& scene, MemNode& hip) {
    MemNode& spine = scene.AddNode("Spine", &hip);
    MemTMController* controller = scene.MakeTMController();
    controller->AddRotationKeyTimes({0, 960});
    spine.SetObject(scene.MakeBoneObject())
        .SetNodeTM(TranslationToWorld(0, 0, 1.5f))
        .SetTMController(controller)
        .SetRotationKey(0, Quat())
        .SetRotationKey(960, Quat(RotateYMatrix(kFortyFiveDegrees)));
    return spine;
}

// Vertices 0..3 at the bottom (z = 0.75), counter-clockwise seen from above
// from (-0.25, -0.25); 4..7 above them. Each side is a quad (q0, q1, q2, q3),
// counter-clockwise seen from outside, split into (q0, q1, q2) and
// (q0, q2, q3), so every face's right-handed normal points out. Smoothing
// groups 1..6 (one bit each) keep the sides apart; the texture square's
// corners follow each quad's.
Mesh BodyMesh() {
    const float h = 0.25f;
    const float bottom = 0.75f;
    const float top = 1.75f;
    return MakeMesh({{-h, -h, bottom},
                     {h, -h, bottom},
                     {h, h, bottom},
                     {-h, h, bottom},
                     {-h, -h, top},
                     {h, -h, top},
                     {h, h, top},
                     {-h, h, top}},
                    {
                        {0, 3, 2, 1u << 0},
                        {0, 2, 1, 1u << 0}, // bottom, -z, quad 0 3 2 1
                        {4, 5, 6, 1u << 1},
                        {4, 6, 7, 1u << 1}, // top, +z, quad 4 5 6 7
                        {0, 1, 5, 1u << 2},
                        {0, 5, 4, 1u << 2}, // -y, quad 0 1 5 4
                        {1, 2, 6, 1u << 3},
                        {1, 6, 5, 1u << 3}, // +x, quad 1 2 6 5
                        {2, 3, 7, 1u << 4},
                        {2, 7, 6, 1u << 4}, // +y, quad 2 3 7 6
                        {3, 0, 4, 1u << 5},
                        {3, 4, 7, 1u << 5}, // -x, quad 3 0 4 7
                    },
                    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                    {{0, 1, 2},
                     {0, 2, 3},
                     {0, 1, 2},
                     {0, 2, 3},
                     {0, 1, 2},
                     {0, 2, 3},
                     {0, 1, 2},
                     {0, 2, 3},
                     {0, 1, 2},
                     {0, 2, 3},
                     {0, 1, 2},
                     {0, 2, 3}});
}

Mtl* BodyMaterial(MemScene& scene) {
    MemStdMat* skin = scene.MakeStdMat("Skin");
    skin->SetAmbient(Color(0.2f, 0.15f, 0.1f))
        .SetDiffuse(Color(0.8f, 0.6f, 0.5f))
        .SetSpecular(Color(0.9f, 0.9f, 0.9f))
        .SetShinStr(0.25f)
        .SetOpacity(1.0f)
        .SetSubTexmap(ID_DI, scene.MakeBitmapTex("C:\\maps\\body.png"));
    return skin;
}

MemNode& AddBody(MemScene& scene) {
    MemNode& body = scene.AddNode("Body");
    body.SetObject(scene.MakeMeshObject(BodyMesh()))
        .SetNodeTM(Matrix3(TRUE))
        .SetTMController(scene.MakeTMController())
        .SetMaterial(BodyMaterial(scene));
    return body;
}

// The bottom four vertices follow Hip alone; the top four mostly Spine.
void AddBodySkin(MemScene& scene, MemNode& body, MemNode& hip, MemNode& spine) {
    MemSkin* skin = scene.MakeSkin();
    const int onHip = skin->AddBone(&hip);
    const int onSpine = skin->AddBone(&spine);
    skin->Context(&body).AddPoints(4, {{onHip, 1.0f}}).AddPoints(4, {{onSpine, 0.7f}, {onHip, 0.3f}});
    body.AddModifier(skin);
}

} // namespace

void BuildDemoScene(MemScene& scene) {
    scene.SetTime(160, 30, 0, 960);
    MemNode& hip = AddHip(scene);
    MemNode& spine = AddSpine(scene, hip);
    MemNode& body = AddBody(scene);
    AddBodySkin(scene, body, hip, spine);
}
