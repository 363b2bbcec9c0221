// The scene walk: every node of the scene is classified as a bone, a mesh or
// neither, and handed to bone collection or mesh conversion.
#pragma once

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
    void Collect(ExportModel& m);
    int callback(INode* node) override;

    ExportModel* model = nullptr; // not owned; set by Collect
    IScene* scene;                // not owned
    // Mesh nodes met after the file's count of groups was full.
    std::size_t meshesLeftOut = 0;

private:
    const ExportOptions& options;
    const Matrix3& axisConversion;
};

// Every node of scene, in the host's enumeration order, into the model.
void CollectNodes(IScene* scene, ExportModel& model, const ExportOptions& options,
                  const Matrix3& axisConversion);
