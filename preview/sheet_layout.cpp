/*
 * Puts the rest pose in row 0, then gives each clip the next row of evenly spread frames.
 */
#include "preview/sheet_layout.h"

#include <algorithm>
#include <cmath>

namespace {

std::string CellLabel(const std::string& clip, long frame) {
    const std::string number = "frame " + std::to_string(frame);
    return clip.empty() ? number : clip + " " + number;
}

} // namespace

SheetLayout LayOutSheet(const std::vector<SheetClip>& clips) {
    SheetLayout layout;
    layout.cells.push_back(SheetCell{"rest pose", -1, 0, 0, 0});
    layout.rows = 1;
    layout.columns = 1;
    for (const SheetClip& clip : clips) {
        // A range that runs backwards counts as span 0 and shows firstFrame alone.
        const long span = std::max(0L, clip.lastFrame - clip.firstFrame);
        const int count = static_cast<int>(std::min<long>(kFramesPerClip, span + 1));
        // A span of 7 gives 6 cells, at 0, 1, 3, 4, 6 and 7 past firstFrame.
        for (int i = 0; i < count; ++i) {
            // Evenly spread whole frames, the first and last among them.
            const long frame =
                count == 1 ? clip.firstFrame : clip.firstFrame + std::lround(double(span) * i / (count - 1));
            // rows still equals this clip's row index here; it grows only after the loop.
            layout.cells.push_back(
                SheetCell{CellLabel(clip.label, frame), clip.fileClip, frame / clip.framesPerSecond, layout.rows, i});
        }
        layout.columns = std::max(layout.columns, count);
        ++layout.rows;
    }
    return layout;
}
