/*
 * Turns wanted options into the shortest click list that sets them, starting from a dialog whose
 * boxes are all clear, since each click flips a box.
 */
#include "tools/option_clicks.h"

#include "plugin/options_dialog.h"

std::vector<int> OptionClicks(const ExportOptions& wanted, bool all) {
    std::vector<int> clicks;
    if (!all) {
        if (wanted.exportGeometry)
            clicks.push_back(IDC_GEOMETRY);
        if (wanted.exportMaterials)
            clicks.push_back(IDC_MATERIALS);
        if (wanted.exportBones)
            clicks.push_back(IDC_BONES);
        if (wanted.exportAnimation)
            clicks.push_back(IDC_ANIMATION);
    } else if (wanted.exportVertexWeights) {
        // "All" leaves Vertex weights as it is, and the box is usable only
        // while Bones is ticked.
        clicks.push_back(IDC_BONES);
    }
    // With all and weights wanted, the whole list is Bones, Vertex weights, All.
    if (wanted.exportVertexWeights)
        clicks.push_back(IDC_VERTEX_WEIGHTS);
    if (wanted.selectedBonesOnly)
        clicks.push_back(IDC_SELECTED_BONES_ONLY);
    if (wanted.noSmoothing)
        clicks.push_back(IDC_NO_SMOOTHING);
    // This stays last: DialogUser takes the final id for the click that closes the dialog.
    clicks.push_back(all ? IDC_ALL : IDC_EXPORT);
    return clicks;
}
