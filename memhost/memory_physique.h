// The Physique modifier of the in-memory host: per deformed node, a list of
// vertices that are rigid (one bone), rigid blended (several weighted bones),
// of any other type, or without an interface, read through IPhysiqueExport,
// IPhyContextExport and the vertex interfaces.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/iphysique.h"
#include "memhost/memory_counters.h"
#include "host/object.h"

// The vertices Physique deforms on one node, in order. Every vertex
// interface is made once, owned here, and handed out as often as asked.
// A rigid vertex is an IPhyRigidVertex (type RIGID_TYPE); a rigid blended one
// is an IPhyBlendedRigidVertex (type RIGID_BLENDED_TYPE) and not an
// IPhyRigidVertex; any other type is a bare IPhyVertexExport.
class MemPhyContext : public IPhyContextExport {
public:
    explicit MemPhyContext(MemInterfaceLedger& ledger);
    ~MemPhyContext() override;

    MemPhyContext& AddRigidVertex(INode* bone);
    MemPhyContext& AddRigidVertices(int count, INode* bone);
    MemPhyContext& AddBlendedVertex(std::initializer_list<std::pair<INode*, float>> bones);
    // A vertex of any type but RIGID_TYPE and RIGID_BLENDED_TYPE (e.g.
    // DEFORMABLE_TYPE 2, FLOATING_TYPE 8).
    MemPhyContext& AddVertexOfType(int type);
    // A vertex for which GetVertexInterface gives null.
    MemPhyContext& AddVertexWithoutInterface();

    // ConvertToRigid and AllowBlending calls in order, as "ConvertToRigid(1)",
    // "AllowBlending(0)", ...
    const std::vector<std::string>& Calls() const { return calls; }

    // IPhyContextExport
    void ConvertToRigid(BOOL flag) override;
    void AllowBlending(BOOL flag) override;
    int GetNumberVertices() override { return static_cast<int>(vertices.size()); }
    IPhyVertexExport* GetVertexInterface(int i) override;
    void ReleaseVertexInterface(IPhyVertexExport* v) override;

private:
    MemInterfaceLedger& ledger;
    std::vector<std::unique_ptr<IPhyVertexExport>> vertices; // null: no interface
    std::vector<std::string> calls;
};

// The Physique modifier (PHYSIQUE_CLASS_ID). GetInterface(I_PHYINTERFACE)
// gives its IPhysiqueExport, the same one every time; the contexts it hands
// out and their vertex interfaces are owned by the modifier. Every hand-out
// is counted until given back (ReleaseInterface, ReleaseContextInterface,
// ReleaseVertexInterface); nothing is deleted either way.
class MemPhysique : public Modifier {
public:
    // sceneCounters (may be null) receives the counts as well.
    explicit MemPhysique(MemInterfaceCounters* sceneCounters = nullptr);
    ~MemPhysique() override;

    // The node's vertices, made on first use. A node never asked for here
    // has no context: GetContextInterface gives null for it.
    MemPhyContext& Context(INode* node);
    // Without the interface, GetInterface(I_PHYINTERFACE) gives null.
    MemPhysique& SetOffersInterface(bool offers);

    // This modifier's counts (interfaces, contexts, vertex interfaces).
    const MemInterfaceCounters& Counters() const { return ledger.Counters(); }

    // Animatable
    Class_ID ClassID() override { return PHYSIQUE_CLASS_ID; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    void* GetInterface(ULONG id) override;
    void ReleaseInterface(ULONG id, void* i) override;

private:
    class Exported;

    MemInterfaceLedger ledger;
    std::map<INode*, std::unique_ptr<MemPhyContext>> contexts;
    std::unique_ptr<Exported> physique;
    bool offersInterface = true;
};
