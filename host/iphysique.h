// The Physique modifier's export interfaces.
#pragma once

#include "host/inode.h"

// Vertex types.
const int RIGID_NON_BLENDED_TYPE = 0;
const int RIGID_TYPE = 1;
const int DEFORMABLE_TYPE = 2;
const int BLENDED_TYPE = 4;
const int FLOATING_TYPE = 8;
// The types are bits that combine, so this is 1 | 4 = 5 and DEFORMABLE_BLENDED_TYPE is 2 | 4 = 6.
// Comparing a type for equality with RIGID_TYPE therefore misses blended rigid vertices.
const int RIGID_BLENDED_TYPE = RIGID_TYPE | BLENDED_TYPE;
const int DEFORMABLE_BLENDED_TYPE = DEFORMABLE_TYPE | BLENDED_TYPE;

class IPhyVertexExport {
public:
    virtual ~IPhyVertexExport() = default;
    virtual int GetVertexType() = 0;
};

class IPhyRigidVertex : public IPhyVertexExport {
public:
    virtual INode* GetNode() = 0;
};

// A sibling of IPhyRigidVertex, not a subclass: a vertex interface has to be cast to the class
// that fits its type, since the two GetNode signatures differ.
class IPhyBlendedRigidVertex : public IPhyVertexExport {
public:
    virtual int GetNumberNodes() = 0;
    virtual INode* GetNode(int i) = 0;
    virtual float GetWeight(int i) = 0;
};

class IPhyContextExport {
public:
    virtual ~IPhyContextExport() = default;
    virtual void ConvertToRigid(BOOL flag) = 0;
    virtual void AllowBlending(BOOL flag) = 0;
    virtual int GetNumberVertices() = 0;
    // Null when the host has no interface for that vertex.
    virtual IPhyVertexExport* GetVertexInterface(int i) = 0;
    // Takes the base pointer, so whatever GetVertexInterface returned can be handed back without
    // casting it again.
    virtual void ReleaseVertexInterface(IPhyVertexExport* v) = 0;
};

// Obtained from the Physique modifier through GetInterface(I_PHYINTERFACE).
class IPhysiqueExport {
public:
    virtual ~IPhysiqueExport() = default;
    virtual IPhyContextExport* GetContextInterface(INode* node) = 0;
    virtual void ReleaseContextInterface(IPhyContextExport* context) = 0;
};
