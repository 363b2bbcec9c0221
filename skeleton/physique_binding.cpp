// Physique binding: Physique is asked for rigid vertices and each vertex's
// bone name goes into its bone-name entry. Vertices that stay blended are
// bound to their strongest bone, and with vertex weights up to three more of
// theirs follow; vertices of any other kind are reported and left unbound.
#include "skeleton/physique_binding.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/iphysique.h"
#include "host/win32.h"
#include "model/name_field.h"
#include "skeleton/modifier_interface.h"
#include "skeleton/strongest_bones.h"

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

// The strongest bones of a rigid blended vertex, at most count of them,
// strongest first: the first of them on equal weights. Nodes that are null
// are passed over. candidates is scratch space, reused from vertex to vertex.
void StrongestBones(IPhyBlendedRigidVertex* vertex, std::size_t count, std::vector<BoneWeight<INode*>>& candidates,
                    StrongestBoneList<INode*>& strongest) {
    candidates.clear();
    const int nodes = vertex->GetNumberNodes();
    for (int k = 0; k < nodes; ++k) {
        INode* bone = vertex->GetNode(k);
        if (bone)
            candidates.push_back({bone, vertex->GetWeight(k)});
    }
    StrongestBones(candidates, count, strongest);
}

// A vertex's bones past its strongest, as entries of the model's influence
// bone names: each node gets its entry when first used in the export.
class InfluenceNames {
public:
    explicit InfluenceNames(ExportModel& model) : model(model) {}

    void Record(std::size_t vertex, const StrongestBoneList<INode*>& strongest) {
        VertexInfluences& influences = model.vertexInfluences[vertex];
        influences = VertexInfluences();
        influences.weights[0] = strongest[0].weight;
        for (std::size_t i = 1; i < strongest.size; ++i) {
            influences.bones[i - 1] = EntryOf(strongest[i].bone);
            influences.weights[i] = strongest[i].weight;
        }
    }

private:
    std::uint32_t EntryOf(INode* bone) {
        const auto known = model.physiqueEntryOfNode.find(bone);
        if (known != model.physiqueEntryOfNode.end())
            return known->second;
        const auto entry = static_cast<std::uint32_t>(model.influenceBoneNames.size());
        VertexBoneName name;
        CopyName(name.name, bone->GetName());
        model.influenceBoneNames.push_back(name);
        model.physiqueEntryOfNode.emplace(bone, entry);
        return entry;
    }

    ExportModel& model;
};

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
    assert(model.vertexInfluences.empty() || model.vertexInfluences.size() == model.vertices.size());

    // With vertex weights a blended vertex keeps its four strongest bones.
    const bool weighted = !model.vertexInfluences.empty();
    InfluenceNames influences(model);
    std::vector<BoneWeight<INode*>> candidates;
    StrongestBoneList<INode*> strongest;
    for (int i = 0; i < count; ++i) {
        PhysiqueVertex vertex(context.get(), i);
        if (!vertex.get())
            continue;
        // The vertex's bones; an entry whose vertex names no bone stays empty.
        strongest.clear();
        const int type = vertex.get()->GetVertexType();
        if (type == RIGID_TYPE) {
            if (INode* bone = static_cast<IPhyRigidVertex*>(vertex.get())->GetNode())
                strongest.push_back({bone, 1.0f});
        } else if (type == RIGID_BLENDED_TYPE) {
            // Told once per mesh, and only when its first vertex is blended;
            // with vertex weights the vertices stay blended.
            if (i == 0 && !weighted)
                ShowWarning("Found blended vertices!, Not allowed in the ms3d format-> These vertices will be "
                            "converted to rigid. Result may be undefined.",
                            MB_ICONWARNING);
            StrongestBones(static_cast<IPhyBlendedRigidVertex*>(vertex.get()), weighted ? 4 : 1, candidates, strongest);
        } else {
            ShowWarning("Found unknown vertex type! Result may be undefined.", MB_ICONWARNING);
            continue;
        }
        if (strongest.empty())
            continue;
        const std::size_t index = static_cast<std::size_t>(firstVertex) + static_cast<std::size_t>(i);
        CopyName(model.vertexBoneNames[index].name, strongest[0].bone->GetName());
        if (weighted)
            influences.Record(index, strongest);
    }
    // The context is freed before the interface is given back: destructors
    // run in reverse order of construction.
}
