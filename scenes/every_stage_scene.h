// A scene that needs every stage of the exporter at once: bones of both kinds
// with keys found by the key search and keys only in float tracks, co-located
// and unselected bones, Skin and Physique, standard, textured and
// multi/sub-object materials, smoothing groups, and nodes that are ignored.
// The end-to-end test reads its export back field by field; the Windows check
// exports it through the plug-in under Wine.
//
// The scene (host frame, Z up; times in ticks, 160 per frame, 30 fps,
// range 0..960):
//
//   Prop     old-style bone, root, at (4, 3, 0)
//   Pelvis   bone, root: rotation keys 0 (none) and 480 (+90 deg about Z),
//            position keys 0 (0, 0, 2) and 960 (0, 1, 2), found by the
//            controller's key search
//     Chest  bone at (0, 0, 4), turned +90 deg about Z
//       Neck bone 0.0003 above Chest: merged into Chest
//         Head  bone at (0, 0, 5): its parent becomes Chest
//       Arm  bone, not selected: dropped
//         Hand  bone at (2, 0, 4): its parent becomes Chest; keys only in
//               Euler XYZ (X 0 and 480, Z 320) and Position XYZ (Y 960)
//               float tracks
//   Cam      camera, ignored
//   Crate    mesh, two faces folded at 90 deg in one smoothing group, Skin
//            over Pelvis, Neck, Arm and Prop; material Wood
//   Lamp     light, ignored
//   Barrel   hidden mesh turned +90 deg about Z, two folded faces in two
//            smoothing groups, Physique (rigid) on Hand, Head and Arm;
//            material Wood again
//   Dummy01  dummy helper, ignored
//     Plate  mesh, one face in smoothing groups 1, 3 and 10; material Steel
//   Gem      mesh, one face; a multi/sub-object material
//
#pragma once

#include "memhost/memory_scene.h"

// Fills an empty scene as above. Host objects belong to the scene.
void BuildEveryStageScene(MemScene& scene);
