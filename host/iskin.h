// The Skin modifier's export interfaces.
#pragma once

#include "host/inode.h"

class ISkinContextData {
public:
    virtual ~ISkinContextData() = default;
    virtual int GetNumPoints() = 0;
    virtual int GetNumAssignedBones(int vertexIdx) = 0;
    // Index into the modifier's bone list.
    virtual int GetAssignedBone(int vertexIdx, int boneIdx) = 0;
    virtual float GetBoneWeight(int vertexIdx, int boneIdx) = 0;
};

// Obtained from the Skin modifier through GetInterface(I_SKIN).
class ISkin {
public:
    virtual ~ISkin() = default;
    virtual int GetNumBones() = 0;
    virtual INode* GetBone(int idx) = 0;
    // The bone's name, or null.
    virtual const MCHAR* GetBoneName(int idx) = 0;
    // The context data of the node the modifier deforms, or null.
    virtual ISkinContextData* GetContextInterface(INode* node) = 0;
};
