// The scene walk: every node of the scene is classified as a bone, a mesh or
// neither, and handed to bone collection or mesh conversion.
#pragma once

#include <exception>

#include "host/interface.h"
#include "model/export_model.h"
#include "model/export_options.h"

// The host's enumeration callback for one walk. Owns nothing: the scene,
// the options and the axis conversion outlive it.
class NodeCollector : public ITreeEnumProc {
public:
    NodeCollector(IScene* scene, const ExportOptions& options, const Matrix3& axisConversion)
        : scene(scene), options(options), axisConversion(axisConversion) {}
    // Walks the whole scene into the model; nothing happens without a scene.
    // An exception a stage raised during the walk leaves from here.
    void Collect(ExportModel& m);
    // Called by the host's walk, which no exception may cross: a stage's
    // exception is kept and the walk aborted (TREE_ABORT); otherwise
    // TREE_CONTINUE.
    int callback(INode* node) override;

    ExportModel* model = nullptr; // not owned; set by Collect
    IScene* scene;                // not owned
    // Mesh nodes met after the file's count of groups was full.
    std::size_t meshesLeftOut = 0;

private:
    int Visit(INode* node);

    std::exception_ptr failure; // what a stage raised inside the host's walk
    const ExportOptions& options;
    const Matrix3& axisConversion;
};

// Every node of scene, in the host's enumeration order, into the model.
void CollectNodes(IScene* scene, ExportModel& model, const ExportOptions& options, const Matrix3& axisConversion);
