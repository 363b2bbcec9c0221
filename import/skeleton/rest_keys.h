// Keys for a skeleton that has none. A reader of the file may make an
// animation whenever the file has joints (assimp's does), and validating
// readers refuse one without a channel; so when no bone of the plan moves,
// every bone holds its rest in one rotation key and one position key at
// time 0. Nothing moves: MilkShape 3D and Irrlicht show the rest pose as
// without them.
#pragma once

#include "import/skeleton/planned_skeleton.h"

// Gives every bone of plan its rest keys when none has a key; true when it
// did.
bool GiveRestKeys(SkeletonPlan& plan);
