// The Physique modifier of the in-memory host and the interfaces it hands
// out.
#include "memhost/memory_physique.h"

#include <cassert>
#include <cstddef>

namespace {

// The interfaces below report a type number by which the caller decides what to cast the bare
// IPhyVertexExport to, so class and number must agree.
class RigidVertex : public IPhyRigidVertex {
public:
    explicit RigidVertex(INode* b) : bone(b) {}
    int GetVertexType() override { return RIGID_TYPE; }
    INode* GetNode() override { return bone; }

private:
    INode* bone;
};

class BlendedRigidVertex : public IPhyBlendedRigidVertex {
public:
    // The pairs are copied into the vector because an initializer list's array does not outlive
    // the call. Weights are kept as given, with no scaling to a sum of 1.
    explicit BlendedRigidVertex(std::initializer_list<std::pair<INode*, float>> b) : bones(b) {}
    int GetVertexType() override { return RIGID_BLENDED_TYPE; }
    int GetNumberNodes() override { return static_cast<int>(bones.size()); }
    INode* GetNode(int i) override { return InRange(i) ? bones[static_cast<std::size_t>(i)].first : nullptr; }
    float GetWeight(int i) override { return InRange(i) ? bones[static_cast<std::size_t>(i)].second : 0.0f; }

private:
    // Guards both getters, so a bad index gives a null bone and weight 0 instead of reading past
    // the vector.
    bool InRange(int i) const { return i >= 0 && i < static_cast<int>(bones.size()); }
    std::vector<std::pair<INode*, float>> bones;
};

class OtherVertex : public IPhyVertexExport {
public:
    explicit OtherVertex(int t) : type(t) {}
    int GetVertexType() override { return type; }

private:
    int type;
};

} // namespace

// The ledger is held by reference and must outlive the context. MemPhysique shares its own one
// among all its contexts, so their counts add up per modifier.
MemPhyContext::MemPhyContext(MemInterfaceLedger& l) : ledger(l) {}

MemPhyContext::~MemPhyContext() = default;

MemPhyContext& MemPhyContext::AddRigidVertex(INode* bone) {
    vertices.push_back(std::make_unique<RigidVertex>(bone));
    return *this;
}

MemPhyContext& MemPhyContext::AddRigidVertices(int count, INode* bone) {
    // Each vertex gets an interface object of its own, even with the same bone; a count of 0 or
    // less adds none.
    for (int i = 0; i < count; ++i)
        AddRigidVertex(bone);
    return *this;
}

MemPhyContext& MemPhyContext::AddBlendedVertex(std::initializer_list<std::pair<INode*, float>> bones) {
    vertices.push_back(std::make_unique<BlendedRigidVertex>(bones));
    return *this;
}

MemPhyContext& MemPhyContext::AddVertexOfType(int type) {
    // Those two types have interfaces of their own; a bare one would break
    // callers that cast by type.
    assert(type != RIGID_TYPE && type != RIGID_BLENDED_TYPE);
    vertices.push_back(std::make_unique<OtherVertex>(type));
    return *this;
}

MemPhyContext& MemPhyContext::AddVertexWithoutInterface() {
    // The null entry takes up an index, so GetNumberVertices counts it and later vertices keep
    // their positions.
    vertices.push_back(nullptr);
    return *this;
}

// The call is only logged, as is AllowBlending; the vertices stay as they were built. A flag of 1
// is logged as "ConvertToRigid(1)".
void MemPhyContext::ConvertToRigid(BOOL flag) { calls.push_back("ConvertToRigid(" + std::to_string(flag) + ")"); }

void MemPhyContext::AllowBlending(BOOL flag) { calls.push_back("AllowBlending(" + std::to_string(flag) + ")"); }

IPhyVertexExport* MemPhyContext::GetVertexInterface(int i) {
    if (i < 0 || i >= GetNumberVertices())
        return nullptr;
    IPhyVertexExport* vertex = vertices[static_cast<std::size_t>(i)].get();
    // Only a real interface is counted as given, so a caller that gets null has nothing to give
    // back.
    if (vertex)
        ledger.Give(vertex, &MemInterfaceCounters::vertexInterfacesGiven);
    return vertex;
}

void MemPhyContext::ReleaseVertexInterface(IPhyVertexExport* v) {
    ledger.Release(v, &MemInterfaceCounters::vertexInterfacesReleased);
}

// The IPhysiqueExport the modifier hands out.
class MemPhysique::Exported : public IPhysiqueExport {
public:
    explicit Exported(MemPhysique& m) : owner(m) {}

    IPhyContextExport* GetContextInterface(INode* node) override {
        // Looks up with find, as operator[] would insert an empty entry for a node that was never
        // set up.
        auto found = owner.contexts.find(node);
        if (found == owner.contexts.end())
            return nullptr;
        IPhyContextExport* context = found->second.get();
        owner.ledger.Give(context, &MemInterfaceCounters::contextsGiven);
        return context;
    }

    void ReleaseContextInterface(IPhyContextExport* context) override {
        owner.ledger.Release(context, &MemInterfaceCounters::contextsReleased);
    }

private:
    MemPhysique& owner;
};

// The ledger is declared before the contexts that refer to it, so it is built before them and
// destroyed after them.
MemPhysique::MemPhysique(MemInterfaceCounters* sceneCounters)
    : ledger(sceneCounters), physique(std::make_unique<Exported>(*this)) {}

// Defined here, where Exported is a complete type, because the unique_ptr to it could not be
// destroyed from the header.
MemPhysique::~MemPhysique() = default;

MemPhyContext& MemPhysique::Context(INode* node) {
    // operator[] adds a null slot for a new node, which is filled at once. Later calls for the
    // node return the same context, so vertices can be added in several steps.
    std::unique_ptr<MemPhyContext>& context = contexts[node];
    if (!context)
        context = std::make_unique<MemPhyContext>(ledger);
    return *context;
}

MemPhysique& MemPhysique::SetOffersInterface(bool offers) {
    // Affects later GetInterface calls only; an interface already handed out can still be
    // released, since ReleaseInterface does not look at this flag.
    offersInterface = offers;
    return *this;
}

void* MemPhysique::GetInterface(ULONG id) {
    if (id != I_PHYINTERFACE || !offersInterface)
        return nullptr;
    // Converted to IPhysiqueExport before it becomes a void pointer, because the caller casts it
    // back to that type. ReleaseInterface compares against the same conversion.
    IPhysiqueExport* handed = physique.get();
    ledger.Give(handed, &MemInterfaceCounters::interfacesGiven);
    return handed;
}

void MemPhysique::ReleaseInterface(ULONG id, void* i) {
    IPhysiqueExport* handed = physique.get();
    // A wrong id or a foreign pointer is counted as a bad release and goes no further, so the
    // count of returned interfaces is not touched.
    if (id != I_PHYINTERFACE || i != static_cast<void*>(handed)) {
        ledger.Bump(&MemInterfaceCounters::badReleases);
        return;
    }
    ledger.Release(handed, &MemInterfaceCounters::interfacesReleased);
}
