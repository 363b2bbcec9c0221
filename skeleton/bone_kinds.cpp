// The tests rest on the node's evaluated object at time 0 and its transform
// controller only; selection and visibility play no part.
#include "skeleton/bone_kinds.h"

#include "host/control.h"
#include "host/object.h"

namespace {

bool IsBipedController(INode* node) {
    Control* controller = node->GetTMController();
    if (!controller)
        return false;
    const Class_ID id = controller->ClassID();
    return id == BIPSLAVE_CONTROL_CLASS_ID || id == BIPBODY_CONTROL_CLASS_ID;
}

} // namespace

bool IsBone(INode* node) {
    if (!node || node->IsRootNode())
        return false;

    // A copy: the host's state is only valid until the next evaluation.
    const ObjectState state = node->EvalWorldState(0, TRUE);
    if (!state.obj)
        return false;

    const Class_ID id = state.obj->ClassID();
    // A dummy only marks a place, even when a biped controller moves it.
    if (id == DUMMY_CLASS_ID)
        return false;
    if (id == BONE_CLASS_ID || id == BONE_OBJ_CLASSID)
        return true;
    return IsBipedController(node);
}

bool IsBiped(INode* node) { return IsBone(node) && IsBipedController(node); }
