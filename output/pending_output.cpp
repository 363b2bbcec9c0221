// Placeholders until the writer and the boxes land.
#include "model/export_model.h"
#include "output/message_boxes.h"
#include "output/ms3d_writer.h"

// Gives these functions bodies that read no argument and have no side effects: results are fixed,
// saving always reports failure, no box appears.
std::size_t ExportJoint::SerializedSize() const { return 93; }
void ExportJoint::Serialize(std::uint8_t*) const {}
ExportMaterial DefaultMaterial() { return ExportMaterial(); }
bool ExportModel::SaveFile(const char*) { return false; }
void ShowSummary(const ExportModel&) {}
void ShowNote(const char*, ...) {}
