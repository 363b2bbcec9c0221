// FBX pivot helpers folded into their nodes.
//
// assimp keeps an FBX node's pivots, offsets, pre- and post-rotations (its
// default) as a chain of helper nodes named "<node>_$AssimpFbx$_<part>"
// above the node, its geometric transforms as helpers just above it and
// their inverses below it, and gives each take's curves of a part to that
// part's helper. Its own folding option bakes the chain into one node but
// leaves channels naming helpers it removed, so a take that turns a node
// with pivots loses its turn. Here the reader keeps the helpers and folds
// each chain into the node below it, at rest and at every key time of any
// of its parts, so that no helper becomes a joint and every take plays.
#pragma once

#include <string>

#include "import/imported_scene.h"

// True for the name of one of assimp's FBX helper nodes.
bool IsPivotHelper(const std::string& name);

// Removes every helper node (a node of such a name without meshes, below the
// root) from scene. Each other node's transform becomes the product of the
// helpers between it and its nearest kept ancestor and its own, and in each
// clip where any of them is animated it gets one channel with position,
// rotation and scale keys at every key time of theirs, sampled as assimp's
// viewer poses the chain (import/posing/source_pose.h).
//
// assimp 5.2 also gives a node whose only extras are pre- or post-rotations
// a channel of its own, holding its whole local transform (the pre-rotation
// already in its keys), while it still puts helpers above it; its viewer
// then turns such a node twice. Where a node has its own channel, that
// channel alone stands for the helpers above it.
//
// Skin bones and channels naming a helper name no node afterwards.
void FoldPivotHelpers(ImportedScene& scene);
