// Physique binding: a MilkShape vertex follows at most one joint, so Physique
// is asked for rigid vertices and each vertex's bone name goes into its
// bone-name entry. Vertices that stay blended are bound to their strongest
// bone; vertices of any other kind are reported and left unbound.
#include "skeleton/physique_binding.h"

#include <cassert>
#include <cstddef>

#include "host/iphysique.h"
#include "host/win32.h"
#include "model/name_field.h"
#include "skeleton/modifier_interface.h"

namespace {

// Physique's context for one node, freed when this goes out of scope unless
// it was freed earlier. Must not outlive the export interface it came from.
class PhysiqueContext {
public:
    PhysiqueContext(IPhysiqueExport* phy, INode* node) : owner(phy), context(phy->GetContextInterface(node)) {}
    ~PhysiqueContext() { Free(); }
    PhysiqueContext(const PhysiqueContext&) = delete;
    PhysiqueContext& operator=(const PhysiqueContext&) = delete;

    IPhyContextExport* get() const { return context; }
    void Free() {
        if (context)
            owner->ReleaseContextInterface(context);
        context = nullptr;
    }

private:
    IPhysiqueExport* owner;
    IPhyContextExport* context;
};

// One vertex's interface, freed when this goes out of scope.
class PhysiqueVertex {
public:
    PhysiqueVertex(IPhyContextExport* context, int i) : owner(context), vertex(context->GetVertexInterface(i)) {}
    ~PhysiqueVertex() {
        if (vertex)
            owner->ReleaseVertexInterface(vertex);
    }
    PhysiqueVertex(const PhysiqueVertex&) = delete;
    PhysiqueVertex& operator=(const PhysiqueVertex&) = delete;

    IPhyVertexExport* get() const { return vertex; }

private:
    IPhyContextExport* owner;
    IPhyVertexExport* vertex;
};

// The bone of highest weight of a rigid blended vertex, the first of them on
// equal weights; null when the vertex names no bone.
INode* StrongestBone(IPhyBlendedRigidVertex* vertex) {
    INode* best = nullptr;
    float bestWeight = 0.0f;
    const int count = vertex->GetNumberNodes();
    for (int k = 0; k < count; ++k) {
        INode* bone = vertex->GetNode(k);
        if (!bone)
            continue;
        const float weight = vertex->GetWeight(k);
        if (!best || weight > bestWeight) {
            best = bone;
            bestWeight = weight;
        }
    }
    return best;
}

void ShowWarning(const char* text, UINT icon) { MessageBoxA(nullptr, text, "Warning", MB_OK | icon); }

} // namespace

void BindPhysique(ExportModel& model, INode* node, Modifier* modifier, int firstVertex) {
    if (!modifier || modifier->ClassID() != PHYSIQUE_CLASS_ID)
        return;
    ModifierInterface<IPhysiqueExport> phy(modifier, I_PHYINTERFACE);
    if (!phy.get())
        return;
    PhysiqueContext context(phy.get(), node);
    if (!context.get())
        return;

    // Deformable vertices come as rigid ones; blended vertices keep their
    // type, so they can be told apart and reported.
    context.get()->ConvertToRigid(TRUE);
    context.get()->AllowBlending(TRUE);

    // Unlike Skin, Physique must cover the mesh's vertices exactly.
    const int count = context.get()->GetNumberVertices();
    const int meshVertices = static_cast<int>(model.vertices.size()) - firstVertex;
    if (count != meshVertices) {
        context.Free();
        phy.GiveBack();
        ShowWarning("Vertex number mismatch! Ignoring physique modifier.\nResult may be undefined.", MB_ICONERROR);
        return;
    }
    assert(firstVertex >= 0 && model.vertexBoneNames.size() == model.vertices.size());

    for (int i = 0; i < count; ++i) {
        PhysiqueVertex vertex(context.get(), i);
        if (!vertex.get())
            continue;
        // The vertex's bone; an entry whose vertex names no bone stays empty.
        INode* bone = nullptr;
        const int type = vertex.get()->GetVertexType();
        if (type == RIGID_TYPE) {
            bone = static_cast<IPhyRigidVertex*>(vertex.get())->GetNode();
        } else if (type == RIGID_BLENDED_TYPE) {
            // Told once per mesh, and only when its first vertex is blended.
            if (i == 0)
                ShowWarning("Found blended vertices!, Not allowed in the ms3d format-> These vertices will be "
                            "converted to rigid. Result may be undefined.",
                            MB_ICONWARNING);
            bone = StrongestBone(static_cast<IPhyBlendedRigidVertex*>(vertex.get()));
        } else {
            ShowWarning("Found unknown vertex type! Result may be undefined.", MB_ICONWARNING);
            continue;
        }
        if (bone)
            CopyName(model.vertexBoneNames[static_cast<std::size_t>(firstVertex + i)].name, bone->GetName());
    }
    // The context is freed before the interface is given back: destructors
    // run in reverse order of construction.
}
