// The scene walk: every node of the scene is classified as a bone, a mesh or
// neither, and handed to bone collection or mesh conversion.
#pragma once

#include "host/interface.h"
#include "model/export_model.h"

class NodeCollector : public ITreeEnumProc {
public:
    ExportModel* model = nullptr; // not owned; set by Collect
    IScene* scene = nullptr;      // not owned

    explicit NodeCollector(IScene* s) : scene(s) {}
    // Walks the whole scene into the model.
    void Collect(ExportModel* m);
    int callback(INode* node) override;
};

// A bone object, an old-style bone, or a node under a biped controller; never
// a dummy helper or the root.
bool IsBone(INode* node);
// A bone under a biped controller.
bool IsBiped(INode* node);
