/*
 * Holds a scene in memory: AddNode builds the tree, the Make calls create host objects that the
 * scene keeps alive, and the Interface and IScene overrides read the result back to an export.
 * Nodes keep a raw pointer to their scene and depend on its transform generation. Ticks per frame
 * and frame rate are also pushed to host settings outside the scene, so with several scenes alive
 * the one that last called MakeCurrent decides them.
 */
#include "memhost/memory_scene.h"

#include <cstdint>

namespace {
HWND DefaultMainWindow() {
#ifdef _WIN32
    return nullptr;
#else
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x4d4158));
#endif
}
} // namespace

// The root receives this while members declared after it are not yet constructed, so the MemNode
// constructor may store the pointer but must not use the scene.
MemScene::MemScene() : root(std::make_unique<MemNode>(this, "Scene Root", nullptr)), mainWindow(DefaultMainWindow()) {
    expInterface.theScene = this;
    MakeCurrent();
}

MemScene::~MemScene() = default;

void MemScene::SetTime(int tpf, int fps, TimeValue start, TimeValue end) {
    ticksPerFrame = tpf;
    frameRate = fps;
    animStart = start;
    animEnd = end;
    // Only the tick and frame rates are pushed to the host; the range is read through
    // GetAnimRange. With 160 ticks per frame and 30 frames per second, a range of 0 to 4800 is 30
    // frames, or one second.
    MakeCurrent();
}

void MemScene::MakeCurrent() {
    SetTicksPerFrame(ticksPerFrame);
    SetFrameRate(frameRate);
}

MemNode& MemScene::AddNode(const std::string& name, MemNode* parent) {
    MemNode* owner = parent ? parent : root.get();
    // Nodes are held by pointer, so references returned earlier survive growth of the vector. The
    // root is in neither this list nor the name map, so GetINodeByName does not find it by its own
    // name.
    nodes.push_back(std::make_unique<MemNode>(this, name, owner));
    MemNode* node = nodes.back().get();
    owner->children.push_back(node);
    nodesByName.emplace(name, node); // keeps the first node of a name
    return *node;
}

INode* MemScene::GetINodeByName(const MCHAR* name) {
    // The lookup builds a std::string from the name, which is undefined for a null pointer.
    if (!name)
        return nullptr;
    auto found = nodesByName.find(name);
    return found == nodesByName.end() ? nullptr : found->second;
}

MemObject* MemScene::MakeObject(SClass_ID superClass, Class_ID classId) { return Make<MemObject>(superClass, classId); }

MemObject* MemScene::MakeMeshObject(const Mesh& mesh) {
    MemObject* object = MakeObject(GEOMOBJECT_CLASS_ID, MEM_BOX_CLASS_ID);
    object->SetMesh(mesh);
    return object;
}

MemObject* MemScene::MakeCamera() { return MakeObject(CAMERA_CLASS_ID, Class_ID(0x1001, 0)); }
MemObject* MemScene::MakeLight() { return MakeObject(LIGHT_CLASS_ID, Class_ID(0x1011, 0)); }
MemObject* MemScene::MakeDummy() { return MakeObject(HELPER_CLASS_ID, DUMMY_CLASS_ID); }
MemObject* MemScene::MakeOldBone() { return MakeObject(HELPER_CLASS_ID, BONE_CLASS_ID); }

MemObject* MemScene::MakeBoneObject() {
    MemObject* object = MakeObject(GEOMOBJECT_CLASS_ID, BONE_OBJ_CLASSID);
    // The argument is half an edge, so the box has edges of length 1.
    object->SetMesh(MakeBoxMesh(0.5f));
    return object;
}

MemTriObject* MemScene::MakeTriObject(const Mesh& mesh) { return Make<MemTriObject>(mesh); }

MemStdMat* MemScene::MakeStdMat(const std::string& name) { return Make<MemStdMat>(name); }

MemMtl* MemScene::MakeMtl(const std::string& name, Class_ID classId) { return Make<MemMtl>(name, classId); }

MemBitmapTex* MemScene::MakeBitmapTex(const char* mapName) { return Make<MemBitmapTex>(mapName); }

MemTexmap* MemScene::MakeTexmap(Class_ID classId) { return Make<MemTexmap>(classId); }

MemTMController* MemScene::MakeTMController(Class_ID classId) { return Make<MemTMController>(classId); }

MemControl* MemScene::MakeControl(SClass_ID superClass, Class_ID classId) {
    return Make<MemControl>(superClass, classId);
}

MemFloatTrack* MemScene::MakeFloatTrack(std::initializer_list<TimeValue> keyTimes) {
    MemFloatTrack* track = Make<MemFloatTrack>(&counters);
    track->AddKeys(keyTimes);
    return track;
}

MemControl* MemScene::MakeEulerXYZ(std::initializer_list<TimeValue> x, std::initializer_list<TimeValue> y,
                                   std::initializer_list<TimeValue> z) {
    MemControl* euler = MakeControl(CTRL_ROTATION_CLASS_ID, EULER_CONTROL_CLASS_ID);
    // The order of the AddSub calls fixes the axis of each sub. An empty list still adds a track
    // without keys, so with X {0, 10}, Y {} and Z {10, 20}, Z remains sub 2.
    euler->AddSub(MakeFloatTrack(x)).AddSub(MakeFloatTrack(y)).AddSub(MakeFloatTrack(z));
    return euler;
}

MemControl* MemScene::MakePositionXYZ(std::initializer_list<TimeValue> x, std::initializer_list<TimeValue> y,
                                      std::initializer_list<TimeValue> z) {
    MemControl* position = MakeControl(CTRL_POSITION_CLASS_ID, IPOS_CONTROL_CLASS_ID);
    position->AddSub(MakeFloatTrack(x)).AddSub(MakeFloatTrack(y)).AddSub(MakeFloatTrack(z));
    return position;
}

MemModifier* MemScene::MakeModifier(Class_ID classId) { return Make<MemModifier>(classId); }

MemDerivedObject* MemScene::MakeDerivedObject(Object* beneath) { return Make<MemDerivedObject>(beneath); }

MemSkin* MemScene::MakeSkin() { return Make<MemSkin>(&counters); }

MemPhysique* MemScene::MakePhysique() { return Make<MemPhysique>(&counters); }

HWND MemScene::GetMAXHWnd() { return mainWindow; }

int MemScene::FindProperty(int PropertySet, const PROPSPEC* propspec) {
    // The kind is tested before propid because a PROPSPEC holds either an id or a name in the same
    // union.
    const bool comments = PropertySet == PROPSET_SUMMARYINFO && propspec && propspec->ulKind == PRSPEC_PROPID &&
                          propspec->propid == PIDSI_COMMENTS;
    return comments && !comment.empty() ? 0 : -1;
}

const PROPVARIANT* MemScene::GetPropertyVariant(int PropertySet, int idx) {
    if (PropertySet != PROPSET_SUMMARYINFO || idx != 0 || comment.empty())
        return nullptr;
    commentValue.vt = VT_LPSTR;
    // The variant points into the comment's own buffer, so the caller must not free it, and a
    // later SetComment can leave the pointer stale until this is called again.
    commentValue.pszVal = &comment[0];
    return &commentValue;
}

int MemScene::EnumTree(ITreeEnumProc* proc) { return EnumChildren(*root, proc); }

// Returns 0 once a callback aborts, which each level passes up to end the whole walk, and 1
// otherwise. If A has child A1 and sibling B, TREE_IGNORECHILDREN at A visits A and B, while
// TREE_ABORT at A1 stops before B. A callback must not add children to a node being walked, since
// that can invalidate the loop's iterators.
int MemScene::EnumChildren(MemNode& node, ITreeEnumProc* proc) {
    for (MemNode* child : node.children) {
        int result = proc->callback(child);
        if (result == TREE_ABORT)
            return 0;
        if (result != TREE_IGNORECHILDREN && EnumChildren(*child, proc) == 0)
            return 0;
    }
    return 1;
}
