/*
 * Holds the node tree and answers the host's scene queries on it. AddNode records each node for
 * ownership, for its place under its parent and for lookup by name, and EnumTree then walks the
 * child lists recursively. The time settings are kept per scene but published to host-wide values,
 * so the scene that last called MakeCurrent determines them.
 */
#include "host/memory_scene.h"

MemScene::MemScene() : root(std::make_unique<MemNode>(this, "Scene Root", nullptr)) {
    expInterface.theScene = this;
    MakeCurrent();
}

MemScene::~MemScene() = default;

void MemScene::SetTime(int tpf, int fps, TimeValue start, TimeValue end) {
    ticksPerFrame = tpf;
    frameRate = fps;
    animStart = start;
    animEnd = end;
    MakeCurrent();
}

void MemScene::MakeCurrent() {
    SetTicksPerFrame(ticksPerFrame);
    SetFrameRate(frameRate);
}

MemNode& MemScene::AddNode(const std::string& name, MemNode* parent) {
    // The root is in neither nodes nor nodesByName, so a lookup by name does not find it.
    MemNode* owner = parent ? parent : root.get();
    nodes.push_back(std::make_unique<MemNode>(this, name, owner));
    MemNode* node = nodes.back().get();
    owner->children.push_back(node);
    nodesByName.emplace(name, node); // keeps the first node of a name
    return *node;
}

INode* MemScene::GetINodeByName(const MCHAR* name) {
    if (!name)
        return nullptr;
    auto found = nodesByName.find(name);
    return found == nodesByName.end() ? nullptr : found->second;
}

HWND MemScene::GetMAXHWnd() {
#ifdef _WIN32
    return nullptr; // no host window: dialogs are owned by the desktop
#else
    // A fixed, recognisable handle: the stand-in never dereferences it.
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x4d4158));
#endif
}

int MemScene::EnumTree(ITreeEnumProc* proc) { return EnumChildren(*root, proc); }

// Returns 0 once a callback aborts, and each level passes that 0 up so the whole walk ends.
// TREE_IGNORECHILDREN skips only the subtree below that child; its siblings are still visited.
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
