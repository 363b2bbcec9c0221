// The in-memory host: a scene of named nodes under a root, the host's time
// settings, and the Interface, IScene and ExpInterface an export receives.
//
// Ownership: the scene owns every node (AddNode) and every host object made
// through its Make... calls or Make<T>(...), for its whole life; nothing is
// freed before the scene is. Whatever a host object hands out (a converted
// triangle object, ISkin, IPhysiqueExport, contexts, vertex interfaces,
// key-control interfaces) stays owned by that object: giving it back only
// counts the return, and a caller never deletes it. Pointers into a scene
// are valid until the scene is destroyed.
//
// Building a scene, the calls a test writes (times are ticks):
//
//   MemScene scene;
//   scene.SetTime(160, 30, 0, 4800);          // ticks/frame, fps, anim range
//
// A mesh node with a material and maps:
//   Mesh mesh = MakeMesh({{0,0,0}, {1,0,0}, {0,1,0}},          // verts
//                        {{0, 1, 2, 1}},                        // faces a,b,c,smGroup
//                        {{0,0,0}, {1,0,0}, {0,1,0}},           // tverts u,v,w
//                        {{0, 1, 2}});                          // tvfaces
//   // or MakeBoxMesh(halfEdge): 8 vertices, 12 faces
//   MemStdMat* mat = scene.MakeStdMat("Skin");
//   mat->SetDiffuse(Color(1, 0, 0)).SetShinStr(0.25f).SetOpacityKey(0, 1).SetOpacityKey(100, 0.5f);
//   mat->SetSubTexmap(ID_DI, scene.MakeBitmapTex("C:\\maps\\wood.jpg"))
//       .SetSubTexmap(ID_OP, scene.MakeTexmap());              // procedural map
//   MemNode& body = scene.AddNode("Body")
//                       .SetObject(scene.MakeMeshObject(mesh))
//                       .SetMaterial(mat)
//                       .SetNodeTM(TransMatrix(Point3(0, 0, 1)));
//   // scene.MakeMtl("Multi") is a multi/sub-object material (AddSubMtl);
//   // scene.MakeBitmapTex(nullptr) has no file name.
//   // MemObject::SetConversionFails(true) makes ConvertToType give null;
//   // MemObject::ConvertTimes() lists the times conversion was asked for.
//   // Other objects: MakeCamera, MakeLight, MakeDummy, MakeOldBone,
//   // MakeBoneObject, MakeObject(superClass, classId), MakeTriObject(mesh).
//
// A bone chain with keyed transforms and next-key keys:
//   MemNode& hip = scene.AddNode("Hip").SetObject(scene.MakeBoneObject());
//   MemNode& spine = scene.AddNode("Spine", &hip).SetObject(scene.MakeBoneObject());
//   hip.SetNodeTM(TransMatrix(Point3(0, 0, 10)));             // static world TM
//   spine.SetNodeTM(TransMatrix(Point3(0, 0, 5)))             // relative to Hip
//        .SetRelativeToParent(true)
//        .SetRotationKey(0, Quat()).SetEulerRotationKey(160, 0, 0, 1.5708f)
//        .SetPositionKey(0, Point3(0, 0, 5)).SetScaleKey(0, Point3(1, 1, 1));
//   MemTMController* tm = scene.MakeTMController();           // PRS; or
//   // scene.MakeTMController(BIPSLAVE_CONTROL_CLASS_ID / BIPBODY_CONTROL_CLASS_ID)
//   tm->AddRotationKeyTimes({0, 160}).AddPositionKeyTimes({0});
//   spine.SetTMController(tm);
//   // The keys shape GetNodeTM; the key times shape GetNextKeyTime. They are
//   // independent: set both when a test needs both.
//
// Euler XYZ / Position XYZ float tracks (the animation tree):
//   MemControl* euler = scene.MakeEulerXYZ({0, 10}, {}, {10, 20}); // X, Y, Z key times
//   tm->SetRotationController(euler)
//      .SetPositionController(scene.MakePositionXYZ({5}, {}, {}));
//   // node.SubAnim(0) is its TM controller; a TM controller's subs are
//   // position, rotation, scale. Odd trees: euler->AddSub(scene.MakeFloatTrack({40}))
//   // (a fourth track), scene.MakeFloatTrack({..})->SetOffersKeyControl(false)
//   // (no IKeyControl), tm->SetRotationController(scene.MakeFloatTrack({..}))
//   // (a track right under a non-XYZ controller), scene.MakeControl(sc, id).
//
// A Skin modifier with weights:
//   MemSkin* skin = scene.MakeSkin();
//   int b0 = skin->AddBone(&hip);              // GetBoneName: the node's name
//   int b1 = skin->AddUnnamedBone(&spine);     // GetBoneName: null
//   skin->Context(&body).AddPoint({{b0, 0.3f}, {b1, 0.7f}}).AddPoint({})
//                       .AddPoints(6, {{b0, 1.0f}});
//   body.AddModifier(skin);                    // on top of the node's stack
//   // skin->SetOffersInterface(false): GetInterface(I_SKIN) gives null.
//   // A node never passed to Context() has no context data (null).
//
// A Physique modifier:
//   MemPhysique* phy = scene.MakePhysique();
//   phy->Context(&body).AddRigidVertex(&hip)
//                      .AddBlendedVertex({{&hip, 0.4f}, {&spine, 0.6f}})
//                      .AddVertexOfType(DEFORMABLE_TYPE)
//                      .AddVertexWithoutInterface()
//                      .AddRigidVertices(4, &spine);
//   body.AddModifier(phy);
//   // phy->Context(&body).Calls(): {"ConvertToRigid(1)", "AllowBlending(1)"}.
//   // phy->SetOffersInterface(false): GetInterface(I_PHYINTERFACE) gives null.
//   // Stacks by hand: scene.MakeDerivedObject(beneath)->AddModifierOnTop(m),
//   // node.SetObjectRef(derived); scene.MakeModifier(classId) for any other.
//
// Interface counters:
//   EXPECT_EQ(scene.Counters().Outstanding(), 0);  // all given back
//   EXPECT_EQ(scene.Counters().badReleases, 0);    // nothing given back wrongly
//   skin->Counters(), phy->Counters(): the same, per modifier.
//   See MemInterfaceCounters (memory_counters.h) for each count.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/interface.h"
#include "memhost/memory_controllers.h"
#include "memhost/memory_materials.h"
#include "memhost/memory_mesh.h"
#include "memhost/memory_modifiers.h"
#include "memhost/memory_node.h"
#include "memhost/memory_objects.h"
#include "memhost/memory_physique.h"
#include "memhost/memory_skin.h"

class MemScene : public Interface, public IScene {
public:
    // 160 ticks per frame, 30 frames per second, range 0 to 0.
    MemScene();
    ~MemScene() override;
    MemScene(const MemScene&) = delete;
    MemScene& operator=(const MemScene&) = delete;

    // Sets the time settings and makes them the host's current ones
    // (GetTicksPerFrame, GetFrameRate).
    void SetTime(int ticksPerFrame, int frameRate, TimeValue animStart, TimeValue animEnd);
    // Makes this scene's time settings the host's current ones again.
    void MakeCurrent();

    // A new node named name, last child of parent (of the root when null).
    MemNode& AddNode(const std::string& name, MemNode* parent = nullptr);
    MemNode& Root() { return *root; }

    // A host object owned by the scene for its whole life.
    template <class T, class... Args>
    T* Make(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = object.get();
        owned.push_back(std::move(object));
        return raw;
    }

    // Objects, each owned by the scene. Geometric objects convert to a
    // triangle object holding their mesh; the others do not convert.
    MemObject* MakeObject(SClass_ID superClass, Class_ID classId);
    MemObject* MakeMeshObject(const Mesh& mesh); // geometric, MEM_BOX_CLASS_ID
    MemObject* MakeCamera();                     // super class 0x20
    MemObject* MakeLight();                      // super class 0x30
    MemObject* MakeDummy();                      // helper, DUMMY_CLASS_ID
    MemObject* MakeOldBone();                    // helper, BONE_CLASS_ID
    MemObject* MakeBoneObject();                 // geometric, BONE_OBJ_CLASSID, a unit box mesh
    MemTriObject* MakeTriObject(const Mesh& mesh);

    // Materials and maps, owned by the scene.
    MemStdMat* MakeStdMat(const std::string& name);
    MemMtl* MakeMtl(const std::string& name, Class_ID classId = MULTI_CLASS_ID);
    MemBitmapTex* MakeBitmapTex(const char* mapName); // null: no file name
    MemTexmap* MakeTexmap(Class_ID classId = MEM_CHECKER_CLASS_ID);

    // Controllers, owned by the scene.
    MemTMController* MakeTMController(Class_ID classId = PRS_CONTROL_CLASS_ID);
    MemControl* MakeControl(SClass_ID superClass, Class_ID classId);
    // A Bezier float track with keys at these times (values 0).
    MemFloatTrack* MakeFloatTrack(std::initializer_list<TimeValue> keyTimes = {});
    // An Euler XYZ rotation controller (EULER_CONTROL_CLASS_ID) or a Position
    // XYZ controller (IPOS_CONTROL_CLASS_ID) over three new float tracks with
    // keys at these times: subs 0, 1, 2 are X, Y, Z.
    MemControl* MakeEulerXYZ(std::initializer_list<TimeValue> x, std::initializer_list<TimeValue> y,
                             std::initializer_list<TimeValue> z);
    MemControl* MakePositionXYZ(std::initializer_list<TimeValue> x, std::initializer_list<TimeValue> y,
                                std::initializer_list<TimeValue> z);

    // Modifiers and modifier stacks, owned by the scene. Skin and Physique
    // count what they hand out into this scene's counters as well as their
    // own.
    MemModifier* MakeModifier(Class_ID classId);
    MemDerivedObject* MakeDerivedObject(Object* beneath);
    MemSkin* MakeSkin();
    MemPhysique* MakePhysique();

    // Bumped by every change to a node's transform, so that nodes know when
    // the world transforms they remember are stale.
    std::uint64_t TransformGeneration() const { return transformGeneration; }
    void TransformsChanged() { ++transformGeneration; }

    // Interfaces handed out by this scene's host objects and given back.
    const MemInterfaceCounters& Counters() const { return counters; }

    // The export interface whose theScene is this scene.
    ExpInterface* GetExpInterface() { return &expInterface; }

    // Interface
    Interval GetAnimRange() override { return Interval(animStart, animEnd); }
    INode* GetRootNode() override { return root.get(); }
    INode* GetINodeByName(const MCHAR* name) override;
    // The host window set by SetMAXHWnd; until then none on Windows (dialogs
    // are owned by the desktop) and a fixed, never dereferenced handle elsewhere.
    HWND GetMAXHWnd() override;
    // A host program with a main window of its own hands it out here.
    void SetMAXHWnd(HWND window) { mainWindow = window; }
    // The scene's comments (its summary file property); none when empty.
    void SetComment(const std::string& text) { comment = text; }
    // Only the summary set's comments are held (index 0).
    int FindProperty(int PropertySet, const PROPSPEC* propspec) override;
    const PROPVARIANT* GetPropertyVariant(int PropertySet, int idx) override;

    // IScene: every node but the root, depth first, parents before children,
    // siblings in creation order.
    int EnumTree(ITreeEnumProc* proc) override;

private:
    int EnumChildren(MemNode& node, ITreeEnumProc* proc);

    int ticksPerFrame = 160;
    int frameRate = 30;
    TimeValue animStart = 0;
    TimeValue animEnd = 0;
    std::unique_ptr<MemNode> root;
    std::vector<std::unique_ptr<MemNode>> nodes;
    std::unordered_map<std::string, MemNode*> nodesByName; // first node of each name
    std::vector<std::unique_ptr<Animatable>> owned;
    ExpInterface expInterface;
    MemInterfaceCounters counters;
    HWND mainWindow;
    std::string comment;
    PROPVARIANT commentValue{};
    std::uint64_t transformGeneration = 0;
};
