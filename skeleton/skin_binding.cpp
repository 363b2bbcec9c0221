// Skin modifier binding: a MilkShape vertex follows at most one joint, so each
// point of a skinned mesh is bound to its assigned bone of highest weight, by
// writing that bone's name into the vertex's bone-name entry. Skeleton
// assembly turns the names into joint indices later.
#include "skeleton/skin_binding.h"

#include <cassert>
#include <cstddef>

#include "host/iskin.h"
#include "model/name_field.h"
#include "output/message_boxes.h"
#include "skeleton/modifier_interface.h"

namespace {

const char* NameForMessage(INode* node) {
    const char* name = node ? node->GetName() : nullptr;
    return name ? name : "";
}

// The bone index of the point's strongest assignment among the bones the
// modifier can name, or -1 when there is none. Equal weights keep the earlier
// assignment; weights are taken as they stand (no normalising, no threshold),
// so a lone bone of weight 0 is still chosen.
int StrongestNamedBone(ISkin* skin, ISkinContextData* data, int point) {
    int best = -1;
    float bestWeight = 0.0f;
    const int assigned = data->GetNumAssignedBones(point);
    for (int j = 0; j < assigned; ++j) {
        const float weight = data->GetBoneWeight(point, j);
        const int bone = data->GetAssignedBone(point, j);
        if (!skin->GetBoneName(bone))
            continue;
        if (best == -1 || weight > bestWeight) {
            best = bone;
            bestWeight = weight;
        }
    }
    return best;
}

} // namespace

void BindSkin(ExportModel& model, INode* node, Modifier* modifier, int firstVertex) {
    if (!modifier || modifier->ClassID() != SKIN_CLASSID)
        return;
    ModifierInterface<ISkin> skin(modifier, I_SKIN);
    if (!skin.get())
        return;
    // The context data is the host's to keep: it is never given back.
    ISkinContextData* data = skin.get()->GetContextInterface(node);
    if (!data)
        return;

    const int points = data->GetNumPoints();
    const int bones = skin.get()->GetNumBones();
    const int meshVertices = static_cast<int>(model.vertices.size()) - firstVertex;
    if (points > meshVertices) {
        skin.GiveBack();
        ShowNote("Vertex number mismatch! Ignoring skin modifier.\nResult may be undefined.\nMesh has %d "
                 "vertices\nModifier %d\n",
                 meshVertices, points);
        return;
    }
    // Fewer points than vertices is accepted: the vertices past the last
    // point keep their empty entries.
    assert(firstVertex >= 0 && model.vertexBoneNames.size() == model.vertices.size());

    for (int i = 0; i < points; ++i) {
        const int best = StrongestNamedBone(skin.get(), data, i);
        if (best == -1 || best > bones - 1) {
            ShowNote("%s Skinmodifier:\nVertex %d has invalid bone index (%d / %d)\nNot assigning vertex to any "
                     "bone. Results may be undefined!",
                     NameForMessage(node), i, best, bones);
            continue;
        }
        const char* boneName = skin.get()->GetBoneName(best);
        if (!boneName) {
            ShowNote("<%s>\nSkinmodifier:\nVertex %d has invalid bone name!\nboneIndex=%d\n(should never happen)",
                     NameForMessage(node), i, best);
            continue;
        }
        CopyName(model.vertexBoneNames[static_cast<std::size_t>(firstVertex + i)].name, boneName);
    }
}
