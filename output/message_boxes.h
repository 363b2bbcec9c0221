// The export's closing summary and its formatted note box.
#pragma once

class ExportModel;

// The web address at the end of the summary, chosen when building.
extern const char kSummaryWebAddress[];

// The "Done" box with the model's counts: joints, vertices, triangles, host
// materials, rotation and position keys summed over the joints, groups.
void ShowSummary(const ExportModel& model);

// printf-style text (cut at 255 characters) in a box captioned "Note".
void ShowNote(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
