/*
 * Builds a node through chained setters and answers the host's INode and Animatable queries from
 * what they stored. Setters that affect the node's transform also bump a generation counter in the
 * scene, which GetNodeTM compares with its own copy to decide whether its remembered results still
 * hold. The pipeline is kept in two pointers: state.obj for the evaluated object and objectRef for
 * the top of the stack that AddModifier builds.
 */
#include "memhost/memory_node.h"

#include <utility>

#include "memhost/memory_modifiers.h"
#include "memhost/memory_scene.h"

MemNode::MemNode(MemScene* s, std::string n, MemNode* p) : scene(s), name(std::move(n)), parent(p) {}

MemNode& MemNode::SetNodeTM(const Matrix3& transform) {
    nodeToParentOrWorld = transform;
    // The counter is scene-wide because descendants may have this transform multiplied into their
    // cached ones; one bump outdates them all without walking the tree.
    scene->TransformsChanged();
    return *this;
}

MemNode& MemNode::SetRotationKey(TimeValue t, const Quat& rotation) {
    keys.SetRotationKey(t, rotation);
    scene->TransformsChanged();
    return *this;
}

MemNode& MemNode::SetEulerRotationKey(TimeValue t, float x, float y, float z) {
    const float angles[3] = {x, y, z};
    Quat rotation;
    EulerToQuat(angles, rotation);
    return SetRotationKey(t, rotation);
}

MemNode& MemNode::SetPositionKey(TimeValue t, const Point3& position) {
    keys.SetPositionKey(t, position);
    scene->TransformsChanged();
    return *this;
}

MemNode& MemNode::SetScaleKey(TimeValue t, const Point3& scale) {
    keys.SetScaleKey(t, scale);
    scene->TransformsChanged();
    return *this;
}

MemNode& MemNode::SetRelativeToParent(bool relative) {
    relativeToParent = relative;
    scene->TransformsChanged();
    return *this;
}

MemNode& MemNode::SetObject(Object* obj) {
    state.obj = obj;
    return *this;
}

MemNode& MemNode::SetObjectRef(Object* top) {
    objectRef = top;
    return *this;
}

MemNode& MemNode::AddModifier(Modifier* mod) {
    // Set the object before the first modifier: the stack is made over whatever GetObjectRef gives
    // at that moment, and a later SetObject does not reach beneath it.
    auto* stack = dynamic_cast<MemDerivedObject*>(GetObjectRef());
    if (!stack) {
        stack = scene->MakeDerivedObject(GetObjectRef());
        objectRef = stack;
    }
    stack->AddModifierOnTop(mod);
    return *this;
}

MemNode& MemNode::SetObjectOffset(const Point3& offset) {
    objectOffset = offset;
    return *this;
}

MemNode& MemNode::SetMaterial(Mtl* mtl) {
    material = mtl;
    return *this;
}

MemNode& MemNode::SetTMController(Control* ctrl) {
    controller = ctrl;
    return *this;
}

MemNode& MemNode::SetSelected(bool s) {
    selected = s;
    return *this;
}

MemNode& MemNode::SetHidden(bool h) {
    hidden = h;
    return *this;
}

int MemNode::NumSubs() { return controller ? 1 : 0; }

Animatable* MemNode::SubAnim(int i) { return i == 0 ? controller : nullptr; }

INode* MemNode::GetChildNode(int i) {
    return i >= 0 && i < NumberOfChildren() ? children[static_cast<size_t>(i)] : nullptr;
}

Matrix3 MemNode::GetNodeTM(TimeValue t, Interval*) {
    if (!keys.HasKeys() && !(relativeToParent && parent))
        return nodeToParentOrWorld;
    if (cacheGeneration != scene->TransformGeneration()) {
        worldAt.clear();
        cacheGeneration = scene->TransformGeneration();
    }
    auto cached = worldAt.find(t);
    if (cached != worldAt.end())
        return cached->second;
    Matrix3 tm = keys.HasKeys() ? keys.At(t, nodeToParentOrWorld) : nodeToParentOrWorld;
    // The recursion goes through each ancestor's own cache, so siblings asked at the same time
    // share the work. A local translation of (0, 0, 5) under a parent at (0, 0, 10) gives (0, 0,
    // 15).
    if (relativeToParent && parent)
        tm = tm * parent->GetNodeTM(t);
    worldAt.emplace(t, tm);
    return tm;
}

// The offset is the left factor, so it lies in the node's own axes and turns with the node. It is
// applied outside the cache, which is why SetObjectOffset bumps nothing.
Matrix3 MemNode::GetObjectTM(TimeValue t, Interval* valid) { return TransMatrix(objectOffset) * GetNodeTM(t, valid); }

const ObjectState& MemNode::EvalWorldState(TimeValue, BOOL evalHidden) {
    // The returned reference is to this member, so the next call on the same node overwrites an
    // earlier result.
    evaluated = ObjectState();
    if (hidden && !evalHidden)
        return evaluated;
    evaluated.obj = state.obj;
    if (!evaluated.obj) {
        // A node given only its pipeline's top evaluates to the object
        // beneath its modifier stacks.
        auto* stack = dynamic_cast<MemDerivedObject*>(objectRef);
        evaluated.obj = stack ? stack->BaseObject() : objectRef;
    }
    return evaluated;
}
