// The 25 fps scene: a keyed two-bone chain and a skinned box.
#include "scenes/pal_rate_scene.h"

#include "host/quat.h"

namespace {

// Builds a chain of Root and Tip with rotation keys, then a box skinned to both. The bones come
// first because the Skin modifier takes pointers to them.
const float kThirtyDegrees = 0.52359878f;

MemNode& AddRoot(MemScene& scene) {
    MemTMController* keys = scene.MakeTMController();
    // The rotation key at 1440 has no position key beside it, so the two lists differ in length.
    keys->AddRotationKeyTimes({0, 1440, 2880}).AddPositionKeyTimes({0, 2880});
    MemNode& root = scene.AddNode("Root");
    root.SetObject(scene.MakeBoneObject())
        .SetNodeTM(TransMatrix(Point3(0, 0, 1)))
        .SetTMController(keys)
        .SetRotationKey(0, Quat())
        .SetEulerRotationKey(1440, kThirtyDegrees, 0, 0)
        .SetEulerRotationKey(2880, 2 * kThirtyDegrees, 0, 0)
        .SetPositionKey(0, Point3(0, 0, 1))
        .SetPositionKey(2880, Point3(0, 2, 1));
    return root;
}

MemNode& AddTip(MemScene& scene, MemNode& root) {
    MemTMController* keys = scene.MakeTMController();
    keys->AddRotationKeyTimes({0, 960});
    MemNode& tip = scene.AddNode("Tip", &root);
    // Relative to Root, Tip's z = 3 is world z = 4 at rest, and Root's keys carry Tip along.
    tip.SetObject(scene.MakeBoneObject())
        .SetNodeTM(TransMatrix(Point3(0, 0, 3)))
        .SetRelativeToParent(true)
        .SetTMController(keys)
        .SetRotationKey(0, Quat())
        .SetEulerRotationKey(960, 0, 0, 0.5f);
    return tip;
}

} // namespace

void BuildPalRateScene(MemScene& scene) {
    // 2880 / 192 is 15 frames, or 0.6 seconds at 25 fps.
    scene.SetTime(192, 25, 0, 2880);
    MemNode& root = AddRoot(scene);
    MemNode& tip = AddTip(scene, root);

    MemNode& plank = scene.AddNode("Plank");
    plank.SetObject(scene.MakeMeshObject(MakeBoxMesh(0.5f))).SetNodeTM(TransMatrix(Point3(0, 0, 2)));
    MemSkin* skin = scene.MakeSkin();
    const int onRoot = skin->AddBone(&root);
    const int onTip = skin->AddBone(&tip);
    // Points follow vertex order, and 4 + 4 must equal the box's 8 vertices.
    skin->Context(&plank).AddPoints(4, {{onRoot, 1.0f}}).AddPoints(4, {{onTip, 1.0f}});
    plank.AddModifier(skin);
}
