// Which frames a preview sheet shows, and where: the rest pose in the first
// row, then one row per clip with frames spread evenly over its range.
#pragma once

#include <string>
#include <vector>

// How many frames a clip's row shows at most: its first and last frame and
// those evenly between. A clip of fewer frames shows each once.
const int kFramesPerClip = 6;

// A clip's range on the file's timeline, in whole frames.
struct SheetClip {
    std::string label;           // "" for a file's only, unnamed timeline
    int fileClip = 0;            // index into the read file's clips, whose channels pose it
    double framesPerSecond = 30; // the file's: frame f is f / framesPerSecond seconds into fileClip
    long firstFrame = 0;
    long lastFrame = 0;
};

// One picture of the sheet.
struct SheetCell {
    std::string label;  // "rest pose", or the clip's label and the frame number
    int fileClip = -1;  // -1: the rest pose, the nodes' own transforms
    double seconds = 0; // into fileClip
    int row = 0;
    int column = 0;
};

struct SheetLayout {
    std::vector<SheetCell> cells; // row by row, left to right
    int rows = 0;
    int columns = 0;
};

// The rest pose, then kFramesPerClip frames (at most) of each clip, a row
// each, in the order given.
SheetLayout LayOutSheet(const std::vector<SheetClip>& clips);
