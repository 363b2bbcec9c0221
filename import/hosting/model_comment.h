// The model comment a conversion gives the written file (the host's summary
// property "Comments", which the exporter writes with the vertex weights):
// where the model came from and, when several clips share the timeline,
// where each one lies.
#pragma once

#include <string>
#include <vector>

#include "import/clip_frames.h"

// "Source: NAME" (INPUT's file name, without its folders), then one line per
// clip, "clip 'NAME': frames FIRST-LAST" on the file's timeline, as the
// program prints them. Lines are separated by '\n', with no break after the
// last; control characters in names become spaces, so that a name never
// starts a line of its own.
std::string ModelComment(const std::string& inputPath, const std::vector<ClipFrames>& clips);
