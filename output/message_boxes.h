// The export's closing summary and its formatted note box.
#pragma once

class ExportModel;

// The "Done" box with the model's counts.
void ShowSummary(const ExportModel& model);

// printf-style text (cut at 255 characters) in a box captioned "Note".
void ShowNote(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
