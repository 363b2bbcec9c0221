// The converter's animation switches: which clips go into the file
// (--clip NAME|N|all) and the host's frame rate (--fps N), and what the
// program tells the user about them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "import/imported_scene.h"
#include "import/skeleton_plan.h"

// The clips --clip asks for, in timeline order: "" the first clip (none when
// the file has none), "all" every clip, a clip's name, or a 0-based index.
// False with a message listing the file's clips when there is no such clip.
bool ChooseClips(const std::string& wanted, const std::vector<ImportedClip>& clips, std::vector<int>* chosen,
                 std::string* error);

// One line per clip on the timeline: its name and its first and last frame.
void PrintClipFrames(const SkeletonPlan& plan, const ImportedScene& scene, std::ostream& out);
