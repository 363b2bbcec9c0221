// The chosen clips as the conversion hands them on: each one's place on the
// output's timeline, and how messages, the model comment and the preview's
// labels name a clip.
#pragma once

#include <string>

#include "import/imported_scene.h"

// A clip as messages name it: its name in single quotes, or "(unnamed)".
inline std::string ClipLabel(const ImportedClip& clip) {
    return clip.name.empty() ? "(unnamed)" : "'" + clip.name + "'";
}

// A chosen clip's place on the output's timeline.
struct ClipFrames {
    std::string label; // ClipLabel
    long firstFrame = 0;
    long lastFrame = 0;
};
