// A scene timed at 25 frames per second and 192 ticks per frame (the PAL
// video rate), so that an export that read other time settings than the
// host's would show it: in the file's frame rate (25.0), its frame count
// (the range 0..2880 ticks is 15 frames) and every key time in seconds
// (ticks / 192 / 25).
//
//   Root   bone at (0, 0, 1): rotation keys 0 (none), 1440 (+30 deg about X)
//          and 2880 (+60 deg about X), position keys 0 (0, 0, 1) and
//          2880 (0, 2, 1)
//     Tip  bone 3 above Root, relative to it: rotation keys 0 (none) and
//          960 (0.5 rad about Z)
//   Plank  box mesh of half edge 0.5 at (0, 0, 2), Skin: its bottom four
//          vertices on Root, its top four on Tip
#pragma once

#include "memhost/memory_scene.h"

// Fills an empty scene as above. Host objects belong to the scene.
void BuildPalRateScene(MemScene& scene);
