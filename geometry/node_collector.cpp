// The scene walk: the host enumerates every node and the collector sends
// each one to bone collection, to mesh conversion, or nowhere. The decision
// rests on the node's evaluated object and its transform controller only;
// selection and visibility play no part here.
#include "geometry/node_collector.h"

#include <utility>

#include "geometry/mesh_conversion.h"
#include "host/win32.h"
#include "model/file_rules.h"
#include "skeleton/bone_collection.h"
#include "skeleton/bone_kinds.h"

// One box for the whole walk, after it: the file's group count is 16 bits
// wide, so the meshes past the 65535th group cannot be written.
void NodeCollector::Collect(ExportModel& m) {
    model = &m;
    if (scene)
        scene->EnumTree(this);
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
    if (meshesLeftOut > 0)
        MessageBoxA(nullptr, "Too many objects: objects past the 65535th are left out.", "Warning", MB_ICONWARNING);
}

// The host's walk is the host's own code: an exception unwinding through it
// would end the host, since this library's runtime cannot unwind another
// module's frames.
int NodeCollector::callback(INode* node) {
    try {
        return Visit(node);
    } catch (...) {
        failure = std::current_exception();
        return TREE_ABORT;
    }
}

int NodeCollector::Visit(INode* node) {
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
        if (options.exportBones)
            AddBone(*model, node, options);
        return TREE_CONTINUE;
    }

    if (superClass != GEOMOBJECT_CLASS_ID || !options.exportGeometry)
        return TREE_CONTINUE;
    if (model->groups.size() >= kMaxFileCount)
        ++meshesLeftOut;
    else
        AddMesh(*model, object, node, options, axisConversion);
    return TREE_CONTINUE;
}

void CollectNodes(IScene* scene, ExportModel& model, const ExportOptions& options, const Matrix3& axisConversion) {
    NodeCollector collector(scene, options, axisConversion);
    collector.Collect(model);
}
