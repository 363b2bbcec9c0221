// A skeleton plan into the in-memory host: bone nodes with keyed transforms
// and controller key times, Skin modifiers, and the host's time settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/skeleton/planned_skeleton.h"
#include "memhost/memory_scene.h"

// Seconds on the timeline as host ticks, to the nearest tick.
TimeValue HostTicks(double seconds);

// Where the host holds the skeleton's rest: a tick before time 0, where the
// exporter reads the rest (at the range's start) while the keys it writes
// still count from time 0, so that the first clip starts at 0 s.
const TimeValue kRestTick = -1;

// The host's time settings for the plan's timeline: framesPerSecond (a
// divisor of 4800), the range from kRestTick (0 without clips) to the last
// frame.
void SetTimeline(MemScene& scene, const SkeletonPlan& plan, int framesPerSecond);

// Makes the host node of bone, named name, under parent (the node of the
// bone's parent bone; for a top bone, the host node of its source parent, or
// null for the scene's root). A bone's keys shape its transform (from its
// rest at kRestTick) and its controller reports the plan's key times. A top bone's transform is its
// world transform, turned into the host's frame (import/hosting/frame_change.h);
// the others' are relative to their parents.
MemNode& AddBoneNode(MemScene& scene, const PlannedBone& bone, const std::string& name, MemNode* parent);

// Puts a Skin modifier on meshNode for a skinned or rigidly bound mesh:
// host vertex i takes the weights of source vertex sourceVertex[i] (all of a
// rigid mesh's vertices weigh 1 on its bone). boneNodes[b] is the host node
// of plan bone b.
void AddSkin(MemScene& scene, MemNode& meshNode, const PlannedMesh& mesh,
             const std::vector<std::uint32_t>& sourceVertex, const std::vector<MemNode*>& boneNodes);
