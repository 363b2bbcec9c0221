// Option switches to dialog clicks, refused when a box they need would stay
// disabled.
#include "tools/dialog_clicks.h"

#include "tools/option_clicks.h"

namespace {
bool Fail(std::string* error, const char* message) {
    if (error)
        *error = message;
    return false;
}

bool Reachable(const ExportOptions& wanted, std::string* error) {
    if (wanted.exportAnimation && !wanted.exportBones)
        return Fail(error, "--animation needs --bones: the Animation box is enabled only while Bones is ticked");
    if (wanted.exportVertexWeights && !wanted.exportBones)
        return Fail(error, "--weights needs --bones: the Vertex weights box is enabled only while Bones is ticked");
    if (wanted.exportMaterials && !wanted.exportGeometry)
        return Fail(error, "--materials needs --geometry: the Materials box is enabled only while GeometricObjects "
                           "is ticked");
    return true;
}
} // namespace

std::vector<DialogAction> ClicksForOptions(const ExportOptions& wanted, bool all, std::string* error) {
    // "All" ticks the four main options itself, so only the refinements matter.
    if (!all && !Reachable(wanted, error))
        return {};
    if (error)
        error->clear();

    std::vector<DialogAction> clicks;
    for (int controlId : OptionClicks(wanted, all))
        clicks.push_back(ClickOn(controlId));
    return clicks;
}
