// The closing summary of an export and the formatted note box of the stages.
#include "output/message_boxes.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/win32.h"
#include "model/export_model.h"

const char kSummaryWebAddress[] = MS3DEXPORT_UPDATE_URL;

void ShowSummary(const ExportModel& model) {
    long rotationKeys = 0;
    long translationKeys = 0;
    for (const ExportJoint& joint : model.joints) {
        rotationKeys += joint.numKeyFramesRot;
        translationKeys += joint.numKeyFramesTrans;
    }
    // The counts are the sizes of the model's lists, not the 16-bit counts of
    // the file; "materials exported" is 0 when the file holds only the
    // default material.
    char counts[1024];
    std::snprintf(counts, sizeof counts,
                  "number of joints:\t%d\nnumber of vertices:\t%d\nfacecount:\t\t%d\n"
                  "materials exported:\t%d\nrotation keys:\t\t%d\ntranslation keys:\t%d\n"
                  "number of objects:\t%d\n\nFor updates and other cool stuff:\n",
                  static_cast<int>(model.joints.size()), static_cast<int>(model.vertices.size()),
                  static_cast<int>(model.triangles.size()), static_cast<int>(model.materials.size()),
                  static_cast<int>(rotationKeys), static_cast<int>(translationKeys),
                  static_cast<int>(model.groups.size()));
    // Appended, not formatted: the address may hold a '%'.
    const std::string text = std::string(counts) + kSummaryWebAddress;
    MessageBoxA(nullptr, text.c_str(), "Done", MB_OK);
}

void ShowNote(const char* format, ...) {
    char text[256]; // at most 255 characters; vsnprintf cuts the rest
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageBoxA(nullptr, text, "Note", MB_OK);
}
