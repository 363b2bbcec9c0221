// The six options of an export, chosen in the options dialog. Process-wide:
// cleared at the start of every export, read by every stage.
#pragma once

struct ExportOptions {
    bool exportBones = false;
    bool exportAnimation = false;
    bool exportMaterials = false;
    bool exportGeometry = false;
    bool selectedBonesOnly = false;
    bool noSmoothing = false;
};

extern ExportOptions exportOptions;
