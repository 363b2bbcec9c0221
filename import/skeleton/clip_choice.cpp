/*
 * Turns a clip request into indices into the scene's clip list, and labels a finished plan's clips
 * with their frame ranges. A request is read as empty, "all", an exact name and last an index, so
 * an earlier reading hides a later one.
 */
#include "import/skeleton/clip_choice.h"

#include <cstddef>
#include <cstdlib>
#include <sstream>

namespace {

bool IsIndex(const std::string& text) {
    // Nine digits reach 999999999 at most, which fits a 32-bit long, so atol below cannot
    // overflow.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

bool ChooseClips(const std::string& wanted, const std::vector<ImportedClip>& clips, std::vector<int>* chosen,
                 std::string* error) {
    // Cleared up front, so a failed call leaves the list empty rather than holding an earlier
    // choice.
    chosen->clear();
    if (wanted.empty()) {
        if (!clips.empty())
            chosen->push_back(0);
        return true;
    }
    if (wanted == "all") {
        for (std::size_t i = 0; i < clips.size(); ++i)
            chosen->push_back(static_cast<int>(i));
        return true;
    }
    // A name first: a clip may well be called "1".
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // Of clips sharing a name the first wins; a later one can be had only by index or "all".
        if (clips[i].name == wanted) {
            chosen->push_back(static_cast<int>(i));
            return true;
        }
    }
    if (IsIndex(wanted)) {
        const std::size_t index = static_cast<std::size_t>(std::atol(wanted.c_str()));
        if (index < clips.size()) {
            chosen->push_back(static_cast<int>(index));
            return true;
        }
    }
    std::ostringstream message;
    message << "no clip '" << wanted << "'; ";
    if (clips.empty()) {
        message << "the file has no clips";
    } else {
        message << "the file's clips:";
        for (std::size_t i = 0; i < clips.size(); ++i)
            message << (i ? "," : "") << " " << i << " " << ClipLabel(clips[i]);
    }
    *error = message.str();
    return false;
}

std::vector<ClipFrames> ClipFramesOf(const SkeletonPlan& plan, const ImportedScene& scene) {
    std::vector<ClipFrames> frames;
    // placed.clip indexes scene.clips unchecked, so scene must hold the clips the plan was made
    // from.
    for (const PlacedClip& placed : plan.clips)
        frames.push_back(
            {ClipLabel(scene.clips[static_cast<std::size_t>(placed.clip)]), placed.firstFrame, placed.lastFrame});
    return frames;
}
