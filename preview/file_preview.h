// A picture of a MilkShape 3D file as a reader sees it: the file read back by
// the converter's own reader (preview/written_scene.h), which reads every
// file the converter writes, posed through its clips and drawn off-screen
// into one PNG contact sheet. A file of another kind is read by assimp in a
// child process, as the converter reads its input.
#pragma once

#include <string>
#include <vector>

#include "import/clip_frames.h"

// A sheet cell's size when none is asked for, in pixels.
const int kDefaultCellWidth = 320;
const int kDefaultCellHeight = 240;

struct PreviewRequest {
    std::string modelPath; // the file to draw
    std::string sheetPath; // the PNG to write
    int cellWidth = kDefaultCellWidth;
    int cellHeight = kDefaultCellHeight;
    // The clips a conversion put on the file's timeline, in frames at the
    // file's frame rate, a row each. Empty: each clip the reader finds in
    // the file, over its whole length.
    std::vector<ClipFrames> clips;
};

struct PreviewOutcome {
    std::vector<std::string> warnings; // what the reader repaired, textures drawn without their picture
    std::string error;                 // why there is no sheet; empty when it was written
};

// Reads, poses and draws the file, and writes the sheet whole or not at all
// (an existing file at sheetPath stays as it was on failure). The rest pose,
// then kFramesPerClip frames of each clip (preview/sheet_layout.h), or the
// rest pose alone when the file has no keys.
PreviewOutcome PreviewFile(const PreviewRequest& request);
