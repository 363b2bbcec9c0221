// Option switches to dialog clicks. A dependent box is clicked after the box
// that enables it, since a click on a disabled box does nothing.
#include "tools/dialog_clicks.h"

#include "plugin/options_dialog.h"

namespace {
bool Fail(std::string* error, const char* message) {
    if (error)
        *error = message;
    return false;
}

bool Reachable(const ExportOptions& wanted, std::string* error) {
    if (wanted.exportAnimation && !wanted.exportBones)
        return Fail(error, "--animation needs --bones: the Animation box is enabled only while Bones is ticked");
    if (wanted.exportMaterials && !wanted.exportGeometry)
        return Fail(error,
                    "--materials needs --geometry: the Materials box is enabled only while GeometricObjects "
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
    if (!all) {
        if (wanted.exportGeometry)
            clicks.push_back(ClickOn(IDC_GEOMETRY));
        if (wanted.exportMaterials)
            clicks.push_back(ClickOn(IDC_MATERIALS));
        if (wanted.exportBones)
            clicks.push_back(ClickOn(IDC_BONES));
        if (wanted.exportAnimation)
            clicks.push_back(ClickOn(IDC_ANIMATION));
    }
    if (wanted.selectedBonesOnly)
        clicks.push_back(ClickOn(IDC_SELECTED_BONES_ONLY));
    if (wanted.noSmoothing)
        clicks.push_back(ClickOn(IDC_NO_SMOOTHING));
    clicks.push_back(ClickOn(all ? IDC_ALL : IDC_EXPORT));
    return clicks;
}
