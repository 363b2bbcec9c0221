// The scene the command-line program exports when it is given none: a
// two-bone skeleton and a box-shaped body, small enough to check by hand.
#pragma once

#include "memhost/memory_scene.h"

// Fills an empty scene:
// - time: 160 ticks per frame, 30 frames per second, range 0..960 ticks
//   (6 frames);
// - "Hip": bone object, world translation (0, 0, 1), no keys;
// - "Spine": bone object, child of Hip, world translation (0, 0, 1.5), no
//   rotation at rest; rotation keys at 0 ticks (none) and at 960 ticks
//   (+45 degrees about world Y about its own origin); no position keys;
// - "Body": geometric object, identity transform: a box of 8 vertices and 12
//   faces spanning x, y in [-0.25, 0.25] and z in [0.75, 1.75] (host frame,
//   Z up), every side's two faces in a smoothing group of its own and the
//   unit square mapped onto each side; material "Skin", a standard material
//   with the bitmap C:\maps\body.png as diffuse map; a Skin modifier over
//   Hip and Spine puts vertices 0..3 fully on Hip and 4..7 on Spine (0.7) and
//   Hip (0.3).
// Nodes are enumerated Hip, Spine, Body. Host objects belong to the scene.
void BuildDemoScene(MemScene& scene);
