/*
 * Implements a scene node whose setters store what the host queries later read back, each
 * returning the node so calls can be chained. The transform is one stored matrix, so the time
 * argument has no effect on it. Objects, materials and controllers are held as plain pointers.
 */
#include "host/memory_node.h"

#include <utility>

MemNode::MemNode(MemScene* s, std::string n, MemNode* p) : scene(s), name(std::move(n)), parent(p) {}

MemNode& MemNode::SetNodeTM(const Matrix3& tm) {
    nodeToWorld = tm;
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

Matrix3 MemNode::GetNodeTM(TimeValue, Interval*) { return nodeToWorld; }

// The offset comes first in the product, so it is applied in the node's own space and is then
// rotated and scaled by the node transform.
Matrix3 MemNode::GetObjectTM(TimeValue t, Interval* valid) {
    return TransMatrix(objectOffset) * GetNodeTM(t, valid);
}

const ObjectState& MemNode::EvalWorldState(TimeValue, BOOL evalHidden) {
    // A hidden node yields an empty state unless evalHidden is set. The result sits in a member,
    // so the next call overwrites what an earlier returned reference shows.
    evaluated = (hidden && !evalHidden) ? ObjectState() : state;
    return evaluated;
}
