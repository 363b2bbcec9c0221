// The scene walk: the host enumerates every node and the collector sends
// each one to bone collection, to mesh conversion, or nowhere. The decision
// rests on the node's evaluated object and its transform controller only;
// selection and visibility play no part here.
#include "geometry/node_collector.h"

#include "model/export_options.h"

namespace {

bool IsBipedController(INode* node) {
    Control* controller = node->GetTMController();
    if (!controller)
        return false;
    const Class_ID id = controller->ClassID();
    return id == BIPSLAVE_CONTROL_CLASS_ID || id == BIPBODY_CONTROL_CLASS_ID;
}

} // namespace

void NodeCollector::Collect(ExportModel* m) {
    model = m;
    if (scene)
        scene->EnumTree(this);
}

int NodeCollector::callback(INode* node) {
    // Time 0 with hidden nodes included: hidden geometry is exported too. The
    // object pointer is kept, not the state, because IsBone evaluates the node
    // again and the host's state only lasts until the next evaluation.
    Object* object = node->EvalWorldState(0, TRUE).obj;
    if (!object)
        return TREE_CONTINUE;

    const SClass_ID superClass = object->SuperClassID();
    // Asked before the bone test: a camera under a biped controller is still
    // only a camera.
    if (superClass == CAMERA_CLASS_ID || superClass == LIGHT_CLASS_ID)
        return TREE_CONTINUE;

    // A bone is never a mesh, even when its object is geometric (bone
    // objects are boxes) and bones are not exported.
    if (IsBone(node)) {
        if (exportOptions.exportBones)
            model->AddBone(node);
        return TREE_CONTINUE;
    }

    if (superClass == GEOMOBJECT_CLASS_ID && exportOptions.exportGeometry)
        model->AddMesh(object, node);
    return TREE_CONTINUE;
}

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
