// The skeleton plan's one entry: which source nodes become bones, their
// keys on the timeline of the chosen clips, the skinned meshes at rest,
// and the notes the user is given (the records: import/skeleton/planned_skeleton.h).
#pragma once

#include <string>
#include <vector>

#include "import/imported_scene.h"
#include "import/skeleton/planned_skeleton.h"

// Plans the skeleton of scene with the clips given (indices into
// scene.clips, in timeline order; empty: a still skeleton at rest) at
// framesPerSecond. Bones: every node a mesh's bones name, every node
// with a channel in any clip, and their ancestors below the root. Nothing
// planned holds a number that is not finite or past kLargestUsable
// (import/posing/source_transform.h): a key that would is left out, a bone whose
// rest would sets error. With fitKeptWeights (the file keeps several bones
// per vertex), a vertex keeps at most four weights, fitted to the source's
// skinning (import/skeleton/weight_fitting.h).
SkeletonPlan PlanSkeleton(const ImportedScene& scene, const std::vector<int>& clips, int framesPerSecond,
                          bool fitKeptWeights = false);

// The notes the plan gives the user, one line each: joints bound
// differently by two skins, weights left out per mesh (how many, and why),
// a timeline cut at the host's last time, keys left out per joint (at which
// times), the bones the clips scale (and how far that leaves the model off).
std::vector<std::string> SkeletonNotes(const SkeletonPlan& plan, const ImportedScene& scene);
