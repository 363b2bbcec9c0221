// The Skin modifier of the in-memory host: a bone list and, per deformed
// node, points with their (bone index, weight) assignments, read through
// ISkin and ISkinContextData.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "host/iskin.h"
#include "memhost/memory_counters.h"
#include "host/object.h"

// One point's assignment: an index into the modifier's bone list (not
// checked, so a test can name a bone that does not exist) and its weight.
struct MemSkinAssignment {
    int bone;
    float weight;
};

// The points the modifier deforms on one node, in order.
class MemSkinContext : public ISkinContextData {
public:
    // Appends a point with these assignments (none: an unassigned point).
    MemSkinContext& AddPoint(std::initializer_list<MemSkinAssignment> assignments);
    MemSkinContext& AddPoint(std::vector<MemSkinAssignment> assignments);
    // Appends count points with the same assignments.
    MemSkinContext& AddPoints(int count, std::initializer_list<MemSkinAssignment> assignments);

    // ISkinContextData; indices out of range give 0 (and bone -1).
    int GetNumPoints() override { return static_cast<int>(points.size()); }
    int GetNumAssignedBones(int vertexIdx) override;
    int GetAssignedBone(int vertexIdx, int boneIdx) override;
    float GetBoneWeight(int vertexIdx, int boneIdx) override;

private:
    const MemSkinAssignment* Find(int vertexIdx, int boneIdx) const;
    std::vector<std::vector<MemSkinAssignment>> points;
};

// The Skin modifier (SKIN_CLASSID). GetInterface(I_SKIN) gives its ISkin, the
// same one every time, counted as handed out until ReleaseInterface(I_SKIN,
// it) gives it back; nothing is deleted either way.
class MemSkin : public Modifier {
public:
    // sceneCounters (may be null) receives the counts as well.
    explicit MemSkin(MemInterfaceCounters* sceneCounters = nullptr);
    ~MemSkin() override;

    // Appends a bone named as its node is (at the time of asking); returns its
    // index.
    int AddBone(INode* bone);
    // Appends a bone entry whose name the modifier gives as null.
    int AddUnnamedBone(INode* bone = nullptr);
    // The node's points, made on first use. A node never asked for here has
    // no context: GetContextInterface gives null for it.
    MemSkinContext& Context(INode* node);
    // Without the interface, GetInterface(I_SKIN) gives null.
    MemSkin& SetOffersInterface(bool offers);

    // This modifier's counts (interfacesGiven, interfacesReleased,
    // skinContextsGiven, badReleases).
    const MemInterfaceCounters& Counters() const { return ledger.Counters(); }

    // Animatable
    Class_ID ClassID() override { return SKIN_CLASSID; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    void* GetInterface(ULONG id) override;
    void ReleaseInterface(ULONG id, void* i) override;

private:
    class Exported;
    struct Bone {
        INode* node;
        bool named;
    };

    std::vector<Bone> bones;
    std::map<INode*, std::unique_ptr<MemSkinContext>> contexts;
    std::unique_ptr<Exported> skin;
    bool offersInterface = true;
    MemInterfaceLedger ledger;
};
