// A scene whose export raises the conversion's warning, error and note boxes,
// so that their captions and texts can be compared where the plug-in runs:
//
//   Hip      bone at (0, 0, 1)
//   Ghost    geometric object that cannot be converted to a triangle mesh:
//            "Could not get triangle mesh!, skipping object" (caption Ghost)
//   Torn     mesh whose face names texture vertex 7 of 3: "Found invalid
//            tCoord index!" (caption Torn)
//   Cloak    box mesh (8 vertices) under a Skin modifier with 9 points: the
//            "Vertex number mismatch! Ignoring skin modifier..." note
//   Banner   box mesh under Physique with 5 vertices: "Vertex number
//            mismatch! Ignoring physique modifier..." (caption Warning)
#pragma once

#include "memhost/memory_scene.h"

// Fills an empty scene as above. Host objects belong to the scene.
void BuildWarningScene(MemScene& scene);
