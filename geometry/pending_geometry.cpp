// Placeholders until the geometry stages land.
#include "geometry/material_conversion.h"
#include "geometry/node_collector.h"
#include "output/ms3d_writer.h"

// Link-time bodies that convert nothing: Collect stores the model pointer without starting a walk,
// and no node counts as a bone.
void NodeCollector::Collect(ExportModel* m) { model = m; }
int NodeCollector::callback(INode*) { return TREE_CONTINUE; }
bool IsBone(INode*) { return false; }
bool IsBiped(INode*) { return false; }
void ExportModel::AddMesh(Object*, INode*) {}
// The index is ignored, so even a negative one gets the default record.
ExportMaterial ExportModel::GetMaterial(std::int8_t) { return DefaultMaterial(); }
void StripDirectory(char*) {}
