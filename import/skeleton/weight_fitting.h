// Weight fitting: vertices that more bones weigh on than the file's
// extension keeps (four). Keeping the four strongest and scaling them up to
// the whole moves such a vertex off the source's skin wherever the bones
// left out pull elsewhere; refitting the four weights over the clips' poses
// brings it back as close as four bones can.
#pragma once

#include <cstddef>
#include <vector>

#include "import/imported_scene.h"
#include "import/skeleton/planned_skeleton.h"
#include "import/posing/source_pose.h"

// The largest number of bones a vertex keeps in the file.
const std::size_t kKeptInfluences = 4;

// For every vertex of meshes (whose weights still name source nodes) with
// more than kKeptInfluences weights: at most kKeptInfluences of its six
// strongest bones, with weights from 0 to 1 summing to 1, those whose blend
// comes closest (least squares) to the source's own linear blend skinning
// at poses sampled evenly over every placed clip (16 a clip, 64 in all, at
// least its two ends); never farther than the four strongest scaled up to
// the whole, which they stay without clips.
void FitKeptWeights(const ImportedScene& scene, const SourcePose& pose, const std::vector<PlacedClip>& clips,
                    std::vector<PlannedMesh>& meshes);
