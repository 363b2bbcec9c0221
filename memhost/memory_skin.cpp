// The Skin modifier of the in-memory host and the interfaces it hands out.
#include "memhost/memory_skin.h"

#include <cstddef>
#include <utility>

#include "host/inode.h"

MemSkinContext& MemSkinContext::AddPoint(std::initializer_list<MemSkinAssignment> assignments) {
    points.emplace_back(assignments);
    return *this;
}

MemSkinContext& MemSkinContext::AddPoint(std::vector<MemSkinAssignment> assignments) {
    points.push_back(std::move(assignments));
    return *this;
}

// A count of zero or less appends nothing.
MemSkinContext& MemSkinContext::AddPoints(int count, std::initializer_list<MemSkinAssignment> assignments) {
    for (int i = 0; i < count; ++i)
        AddPoint(assignments);
    return *this;
}

// The bounds check shared by GetAssignedBone and GetBoneWeight. boneIdx is a slot in the point's
// own list, not an index into the modifier's bones: for a point {{4, 0.7f}, {2, 0.3f}}, slot 1
// gives bone 2 with weight 0.3. The pointer goes into points, so adding a point can invalidate it.
const MemSkinAssignment* MemSkinContext::Find(int vertexIdx, int boneIdx) const {
    if (vertexIdx < 0 || vertexIdx >= static_cast<int>(points.size()))
        return nullptr;
    const std::vector<MemSkinAssignment>& point = points[static_cast<std::size_t>(vertexIdx)];
    if (boneIdx < 0 || boneIdx >= static_cast<int>(point.size()))
        return nullptr;
    return &point[static_cast<std::size_t>(boneIdx)];
}

int MemSkinContext::GetNumAssignedBones(int vertexIdx) {
    if (vertexIdx < 0 || vertexIdx >= GetNumPoints())
        return 0;
    return static_cast<int>(points[static_cast<std::size_t>(vertexIdx)].size());
}

int MemSkinContext::GetAssignedBone(int vertexIdx, int boneIdx) {
    const MemSkinAssignment* a = Find(vertexIdx, boneIdx);
    return a ? a->bone : -1;
}

float MemSkinContext::GetBoneWeight(int vertexIdx, int boneIdx) {
    const MemSkinAssignment* a = Find(vertexIdx, boneIdx);
    return a ? a->weight : 0.0f;
}

// The ISkin the modifier hands out: a view of the modifier's bones and
// contexts.
class MemSkin::Exported : public ISkin {
public:
    // Keeps a reference, not a copy, so bones and contexts added after the interface was handed
    // out show through it.
    explicit Exported(MemSkin& m) : owner(m) {}

    int GetNumBones() override { return static_cast<int>(owner.bones.size()); }

    INode* GetBone(int idx) override {
        return idx >= 0 && idx < GetNumBones() ? owner.bones[static_cast<std::size_t>(idx)].node : nullptr;
    }

    // Null for an index out of range, an unnamed entry or an entry without a node.
    const MCHAR* GetBoneName(int idx) override {
        if (idx < 0 || idx >= GetNumBones())
            return nullptr;
        const Bone& bone = owner.bones[static_cast<std::size_t>(idx)];
        return bone.named && bone.node ? bone.node->GetName() : nullptr;
    }

    ISkinContextData* GetContextInterface(INode* node) override {
        // Looks up with find because operator[] would insert an entry for a node that has none.
        // Only a context that is found gets counted.
        auto found = owner.contexts.find(node);
        if (found == owner.contexts.end())
            return nullptr;
        owner.ledger.Bump(&MemInterfaceCounters::skinContextsGiven);
        return found->second.get();
    }

private:
    MemSkin& owner;
};

// skin is declared before ledger and so is built first; that works because Exported's constructor
// only stores the reference.
MemSkin::MemSkin(MemInterfaceCounters* sceneCounters)
    : skin(std::make_unique<Exported>(*this)), ledger(sceneCounters) {}

// Defaulted here, where Exported is complete, as unique_ptr needs to delete it.
MemSkin::~MemSkin() = default;

int MemSkin::AddBone(INode* bone) {
    bones.push_back(Bone{bone, true});
    return static_cast<int>(bones.size()) - 1;
}

int MemSkin::AddUnnamedBone(INode* bone) {
    bones.push_back(Bone{bone, false});
    return static_cast<int>(bones.size()) - 1;
}

MemSkinContext& MemSkin::Context(INode* node) {
    // operator[] leaves a null pointer for a new node, filled just below. Each context has its own
    // heap object, so references returned earlier stay valid as more nodes are added.
    std::unique_ptr<MemSkinContext>& context = contexts[node];
    if (!context)
        context = std::make_unique<MemSkinContext>();
    return *context;
}

MemSkin& MemSkin::SetOffersInterface(bool offers) {
    offersInterface = offers;
    return *this;
}

void* MemSkin::GetInterface(ULONG id) {
    if (id != I_SKIN || !offersInterface)
        return nullptr;
    // Converted to ISkin* before it becomes void*, so that a caller's cast from void* back to
    // ISkin* is valid.
    ISkin* handed = skin.get();
    ledger.Give(handed, &MemInterfaceCounters::interfacesGiven);
    return handed;
}

void MemSkin::ReleaseInterface(ULONG id, void* i) {
    // The caller gives back the void* it received; compare it as received.
    if (id != I_SKIN || i != static_cast<void*>(static_cast<ISkin*>(skin.get()))) {
        ledger.Bump(&MemInterfaceCounters::badReleases);
        return;
    }
    ledger.Release(static_cast<ISkin*>(skin.get()), &MemInterfaceCounters::interfacesReleased);
}
