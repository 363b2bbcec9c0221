// The exporter makes one joint of bones closer than its merge distance at
// time 0, and the bone merged away then moves with the other. Before
// planning, every such bone whose merge would lose something (it moves
// against the other, a skin names it, or it is bound where the other's
// bind would not put it) is moved aside a little in its own frame: its
// frame is carried by a small offset, its children, their position keys,
// its bind matrices and its own meshes take the opposite offset, so every
// other node and every vertex stays where the source puts it, and both
// bones keep joints of their own. A bone that turns keeps its pivot on the
// circle its rotation draws: its position keys carry the offset turned as
// it turns, at every key time and often enough between that the chord
// stays far inside what anyone sees, and every bone that turns is keyed at
// those times too, on its own arc, so that readers blending turns their own
// way show each key as the source does. Before that, a node that carries
// nothing of its own on the place of its only child is fused into the
// child where the product of the two plays as they do, between keys too:
// one joint, named after the child, keyed with both motions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/imported_scene.h"

struct BoneSeparation {
    std::size_t fused = 0;    // empty nodes fused into their only child
    std::size_t moved = 0;    // bones set aside
    double largestOffset = 0; // the farthest any was set aside
    double largestChord = 0;  // what a turning one's keys leave off the source between them, at the most
    double modelSize = 0;     // the bounding-box diagonal at rest
    // Bones still merged although that loses their motion, one line each.
    std::vector<std::string> merged;
};

// Separates such bones in scene for the chosen clips (indices into
// scene.clips; the first poses time 0).
BoneSeparation SeparateMergingBones(ImportedScene& scene, const std::vector<int>& clips);

// The notes the separation gives the user: one summary line for the nodes
// fused, one for the bones set aside (a change nobody sees), one for each
// of the first few bones still merged and one for the rest.
std::vector<std::string> SeparationNotes(const BoneSeparation& separation);
