// The options of one export, chosen in the options dialog. They live on
// the export's stack: every export starts with all of them clear, and the
// stages read them as an argument.
#pragma once

struct ExportOptions {
    bool exportBones = false;
    bool exportAnimation = false;
    bool exportMaterials = false;
    bool exportGeometry = false;
    bool selectedBonesOnly = false;
    bool noSmoothing = false;
    // Up to four weighted joints per vertex, in the file's extension.
    bool exportVertexWeights = false;
};
