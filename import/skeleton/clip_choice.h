// The clips a conversion puts into the file (the command line's
// --clip NAME|N|all), and how messages name them.
#pragma once

#include <string>
#include <vector>

#include "import/clip_frames.h"
#include "import/imported_scene.h"
#include "import/skeleton/planned_skeleton.h"

// The clips wanted names, in timeline order: "" the first clip (none when
// the file has none), "all" every clip, a clip's name, or a 0-based index.
// False with a message listing the file's clips when there is no such clip.
bool ChooseClips(const std::string& wanted, const std::vector<ImportedClip>& clips, std::vector<int>* chosen,
                 std::string* error);

// The plan's clips in timeline order.
std::vector<ClipFrames> ClipFramesOf(const SkeletonPlan& plan, const ImportedScene& scene);
