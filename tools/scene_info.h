// What the program prints about a converted scene file: the --info text, as
// plain aligned columns, and the clips' frames.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "import/scene_conversion.h"

// Sections "Meshes", "Materials", "Bones" and "Clips", each with its count
// and one row per item: a mesh with its vertex and triangle counts (as the
// host holds it, after welding) and material, a material with its texture
// file name, a bone's name, a clip with its duration in seconds. "-" stands
// for an empty name and for no texture. After the meshes, one line with
// their total against the budget and, past it, what a conversion does: it
// simplifies them (simplifies) or leaves out the objects past the file's
// limits.
std::string SceneInfoText(const SceneContents& contents, bool simplifies = true);

// One line per clip on the timeline: its label and its first and last frame.
void PrintClipFrames(const std::vector<ClipFrames>& clips, std::ostream& out);
