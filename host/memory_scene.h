// The in-memory host: a scene of named nodes under a root, the host's time
// settings, and the Interface, IScene and ExpInterface an export receives.
// The scene owns every node and every host object made through Make().
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/interface.h"
#include "host/memory_controllers.h"
#include "host/memory_materials.h"
#include "host/memory_mesh.h"
#include "host/memory_node.h"
#include "host/memory_objects.h"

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

    // Interfaces handed out by this scene's host objects and given back.
    const MemInterfaceCounters& Counters() const { return counters; }

    // The export interface whose theScene is this scene.
    ExpInterface* GetExpInterface() { return &expInterface; }

    // Interface
    Interval GetAnimRange() override { return Interval(animStart, animEnd); }
    INode* GetRootNode() override { return root.get(); }
    INode* GetINodeByName(const MCHAR* name) override;
    HWND GetMAXHWnd() override;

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
};
