// The exporter makes one joint of bones closer than its merge distance at
// time 0, and the bone merged away then moves with the other. Where only
// one of the two ever moves (a glTF skin's still root joint with its first
// animated joint on it, say), the still one is moved aside a little in its
// own frame before planning: its children, their keys and its bind
// matrices take the opposite offset, so every other node, and every vertex,
// stays where the source puts it, and both bones keep joints of their own.
#pragma once

#include <string>
#include <vector>

#include "import/imported_scene.h"

// Separates such bones in scene for the chosen clips (indices into
// scene.clips; the first poses time 0), and gives one note per bone moved.
std::vector<std::string> SeparateMergingBones(ImportedScene& scene, const std::vector<int>& clips);
