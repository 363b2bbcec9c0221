// A node of the host's scene: name, place in the hierarchy, transforms,
// evaluated object, material and controller.
#pragma once

#include "host/animatable.h"
#include "host/control.h"
#include "host/material.h"
#include "host/matrix3.h"
#include "host/object.h"

class INode : public ReferenceTarget {
public:
    virtual const MCHAR* GetName() = 0;

    virtual int IsRootNode() = 0;
    // Null for the scene's root.
    virtual INode* GetParentNode() = 0;
    virtual int NumberOfChildren() = 0;
    virtual INode* GetChildNode(int i) = 0;
    virtual int Selected() = 0;
    virtual int IsHidden() = 0;

    // World transform of the node's pivot at time t (host Z-up frame).
    virtual Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) = 0;
    // World transform of the node's object: the object offset applied
    // before the node transform.
    virtual Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) = 0;
    virtual Point3 GetObjOffsetPos() = 0;

    // The node's pipeline evaluated at time; hidden nodes are evaluated when
    // evalHidden is set. The state stays valid until the next evaluation.
    virtual const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden = TRUE) = 0;
    // Top object of the node's pipeline (a derived object when the node has
    // modifiers), or null.
    virtual Object* GetObjectRef() = 0;

    virtual Control* GetTMController() = 0;
    virtual Mtl* GetMtl() = 0;
};
