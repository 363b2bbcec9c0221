// Skin modifier binding: each point of a skinned mesh is bound to its
// assigned bone of highest weight, by writing that bone's name into the
// vertex's bone-name entry; with vertex weights, up to three more of its
// bones follow, strongest first. Skeleton assembly turns the names into
// joint indices later.
#include "skeleton/skin_binding.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/iskin.h"
#include "model/name_field.h"
#include "output/message_boxes.h"
#include "skeleton/modifier_interface.h"
#include "skeleton/strongest_bones.h"

namespace {

const char* NameForMessage(INode* node) {
    const char* name = node ? node->GetName() : nullptr;
    return name ? name : "";
}

// The modifier's bones, each asked for its name once rather than once per
// assignment: whether it has one and, with vertex weights, its entry in the
// model's influence bone names. The entry is the one an earlier binding made
// for the same index when the name is the same, else one of its own; either
// way the model's skinEntryOfBone then holds it, which serves as this
// binding's table too (no table of its own per mesh).
class SkinBones {
public:
    SkinBones(ExportModel& model, ISkin* skin, int bones, bool withEntries)
        : skin(skin), named(static_cast<std::size_t>(bones > 0 ? bones : 0)) {
        for (std::size_t b = 0; b < named.size(); ++b) {
            const char* name = skin->GetBoneName(static_cast<int>(b));
            named[b] = name != nullptr;
            if (name && withEntries)
                EntryNamed(model, b, name);
        }
        if (withEntries)
            entryOfBone = model.skinEntryOfBone.data();
    }

    bool Named(int bone) const {
        if (bone >= 0 && static_cast<std::size_t>(bone) < named.size())
            return named[static_cast<std::size_t>(bone)];
        return skin->GetBoneName(bone) != nullptr;
    }

    // kNoInfluence for a bone past the modifier's own, or one it cannot
    // name (its entry in the model's table may be an earlier binding's).
    std::uint32_t EntryOf(int bone) const {
        const auto index = static_cast<std::size_t>(bone); // a negative bone lies past them all
        return entryOfBone && index < named.size() && named[index] ? entryOfBone[index] : kNoInfluence;
    }

private:
    static void EntryNamed(ExportModel& model, std::size_t bone, const char* boneName) {
        VertexBoneName name;
        CopyName(name.name, boneName);
        std::vector<std::uint32_t>& earlier = model.skinEntryOfBone;
        if (earlier.size() <= bone)
            earlier.resize(bone + 1, kNoInfluence);
        std::uint32_t& entry = earlier[bone];
        if (entry == kNoInfluence ||
            std::memcmp(model.influenceBoneNames[entry].name, name.name, sizeof name.name) != 0) {
            entry = static_cast<std::uint32_t>(model.influenceBoneNames.size());
            model.influenceBoneNames.push_back(name);
        }
    }

    ISkin* skin;
    std::vector<bool> named; // per bone of the modifier
    // Per bone of the modifier, with vertex weights (the model's table,
    // which no later binding changes while this one lives); null without.
    const std::uint32_t* entryOfBone = nullptr;
};

// The point's strongest assignments among the bones the modifier can name,
// at most count of them, strongest first (none when it has none). Equal
// weights keep the earlier assignment; weights are taken as they stand (no
// normalising, no threshold), so a lone bone of weight 0 is still chosen.
// named is scratch space, reused from point to point.
void StrongestNamedBones(const SkinBones& bones, ISkinContextData* data, int point, std::size_t count,
                         std::vector<BoneWeight<int>>& named, StrongestBoneList<int>& strongest) {
    named.clear();
    const int assigned = data->GetNumAssignedBones(point);
    for (int j = 0; j < assigned; ++j) {
        const float weight = data->GetBoneWeight(point, j);
        const int bone = data->GetAssignedBone(point, j);
        if (!bones.Named(bone))
            continue;
        // Filled in place: a pair put together on the stack and copied in
        // whole waits for its two halves to be stored.
        BoneWeight<int>& candidate = named.emplace_back();
        candidate.bone = bone;
        candidate.weight = weight;
    }
    StrongestBones(named, count, strongest);
}

// The point's bones past its strongest, as entries of the model's influence
// bone names. A bone without an entry stays in its place as none: the vertex
// weights leave it out.
void RecordInfluences(VertexInfluences& influences, const StrongestBoneList<int>& strongest, const SkinBones& bones) {
    influences.weights[0] = strongest[0].weight;
    for (std::size_t i = 1; i < kMaxStrongestBones; ++i) {
        const bool kept = i < strongest.size;
        influences.bones[i - 1] = kept ? bones.EntryOf(strongest[i].bone) : kNoInfluence;
        influences.weights[i] = kept ? strongest[i].weight : 0.0f;
    }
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
    assert(model.vertexInfluences.empty() || model.vertexInfluences.size() == model.vertices.size());

    // With vertex weights a vertex keeps its four strongest bones.
    const bool weighted = !model.vertexInfluences.empty();
    const SkinBones skinBones(model, skin.get(), bones, weighted);
    std::vector<BoneWeight<int>> named;
    StrongestBoneList<int> strongest;
    for (int i = 0; i < points; ++i) {
        StrongestNamedBones(skinBones, data, i, weighted ? 4 : 1, named, strongest);
        const int best = strongest.empty() ? -1 : strongest[0].bone;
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
        const std::size_t vertex = static_cast<std::size_t>(firstVertex) + static_cast<std::size_t>(i);
        CopyName(model.vertexBoneNames[vertex].name, boneName);
        if (weighted)
            RecordInfluences(model.vertexInfluences[vertex], strongest, skinBones);
    }
}
