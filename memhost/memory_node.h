// A scene node of the in-memory host. Nodes are made by MemScene::AddNode and
// owned by their scene; everything a node points at (objects, materials,
// controllers) is owned by the scene too.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/inode.h"
#include "memhost/memory_keyed_transform.h"

class MemScene;

class MemNode : public INode {
public:
    MemNode(MemScene* scene, std::string name, MemNode* parent);

    // Builder. Each returns the node so calls can be chained.
    // The node's transform at every time, unless keyed: to the world, or to
    // the parent with SetRelativeToParent.
    MemNode& SetNodeTM(const Matrix3& transform);
    // Keys of the node's transform (see MemKeyedTransform): once a node has
    // any, GetNodeTM is keyed and SetNodeTM only supplies unkeyed channels.
    // Euler angles are radians in XYZ order, as QuatToEuler gives them. These
    // keys shape GetNodeTM only; the key times a controller reports are set
    // on the controller (MemTMController), so a test sets both when it needs
    // both.
    MemNode& SetRotationKey(TimeValue t, const Quat& rotation);
    MemNode& SetEulerRotationKey(TimeValue t, float x, float y, float z);
    MemNode& SetPositionKey(TimeValue t, const Point3& position);
    MemNode& SetScaleKey(TimeValue t, const Point3& scale);
    // With relative set, the node's transform (static or keyed) is relative to
    // its parent: GetNodeTM(t) = local(t) * parent's GetNodeTM(t). Off by
    // default: the transform is the world transform.
    MemNode& SetRelativeToParent(bool relative);
    MemNode& SetObject(Object* obj);    // what EvalWorldState gives, and the object reference
    MemNode& SetObjectRef(Object* top); // the top of the pipeline, if not the object itself
    // Puts mod on top of the node's modifier stack. The first time, a derived
    // object is made over the node's object reference and becomes the new
    // one; EvalWorldState still gives the object beneath the stack.
    MemNode& AddModifier(Modifier* mod);
    MemNode& SetObjectOffset(const Point3& offset); // object offset from the pivot
    MemNode& SetMaterial(Mtl* mtl);
    MemNode& SetTMController(Control* ctrl);
    MemNode& SetSelected(bool selected);
    MemNode& SetHidden(bool hidden);

    MemScene* Scene() const { return scene; }

    // Animatable
    Class_ID ClassID() override { return Class_ID(1, 0); }
    SClass_ID SuperClassID() override { return 1; }
    int NumSubs() override;
    Animatable* SubAnim(int i) override;

    // INode
    const MCHAR* GetName() override { return name.c_str(); }
    int IsRootNode() override { return parent == nullptr; }
    INode* GetParentNode() override { return parent; }
    int NumberOfChildren() override { return static_cast<int>(children.size()); }
    INode* GetChildNode(int i) override;
    int Selected() override { return selected; }
    int IsHidden() override { return hidden; }
    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) override;
    Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) override;
    Point3 GetObjOffsetPos() override { return objectOffset; }
    const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden = TRUE) override;
    Object* GetObjectRef() override { return objectRef ? objectRef : state.obj; }
    Control* GetTMController() override { return controller; }
    Mtl* GetMtl() override { return material; }

    // Children in creation order.
    const std::vector<MemNode*>& Children() const { return children; }

private:
    friend class MemScene;

    MemScene* scene;
    std::string name;
    MemNode* parent;
    std::vector<MemNode*> children;
    Matrix3 nodeToParentOrWorld{TRUE}; // what SetNodeTM gave: to the parent when relativeToParent
    MemKeyedTransform keys;
    bool relativeToParent = false;
    // World transforms already computed, by time: an export asks for the
    // same node at the same times again and again (every joint's parent, at
    // every key of its children). Valid while the scene's transform
    // generation is cacheGeneration.
    std::unordered_map<TimeValue, Matrix3> worldAt;
    std::uint64_t cacheGeneration = 0;
    Point3 objectOffset{0, 0, 0};
    ObjectState state;     // the evaluated object
    ObjectState evaluated; // what the last EvalWorldState returned
    Object* objectRef = nullptr;
    Mtl* material = nullptr;
    Control* controller = nullptr;
    bool selected = false;
    bool hidden = false;
};
