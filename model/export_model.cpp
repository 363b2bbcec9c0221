/*
 * Takes the time settings and scene comment from the host once, at construction, and leaves the
 * record lists empty for the stages.
 */
#include "model/export_model.h"

namespace {

// The summary file property "Comments", when it is a narrow string.
std::string SceneComment(Interface* ip) {
    PROPSPEC comments{};
    comments.ulKind = PRSPEC_PROPID;
    comments.propid = PIDSI_COMMENTS;
    const int index = ip->FindProperty(PROPSET_SUMMARYINFO, &comments);
    const PROPVARIANT* value = index >= 0 ? ip->GetPropertyVariant(PROPSET_SUMMARYINFO, index) : nullptr;
    return value && value->vt == VT_LPSTR && value->pszVal ? value->pszVal : "";
}

} // namespace

ExportModel::ExportModel(Interface* ip) : hostInterface(ip) {
    ticksPerFrame = GetTicksPerFrame();
    Interval range = ip->GetAnimRange();
    animStart = range.Start();
    animEnd = range.End();
    frameRate = static_cast<float>(GetFrameRate());
    currentTime = 0.0f;
    // Counts whole steps between the ends: ticks 0 to 16000 at 160 per frame give 100, though 101
    // frames lie there.
    totalFrames = (animEnd - animStart) / ticksPerFrame;
    comment = SceneComment(ip);
}
