// Placeholders until bone collection and skeleton assembly land.
#include "model/export_model.h"

void ExportModel::AddBone(INode*) {}
void ExportModel::AssembleSkeleton() {
    for (auto& v : vertices)
        v.boneId = 255;
}
