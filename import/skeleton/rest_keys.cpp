/*
 * Checks every bone before filling any, so a plan is either given rest keys throughout or left
 * untouched.
 */
#include "import/skeleton/rest_keys.h"

bool GiveRestKeys(SkeletonPlan& plan) {
    if (plan.bones.empty())
        return false;
    for (const PlannedBone& bone : plan.bones) {
        // Times count too: CheckPlannedNumbers erases unusable keys but leaves their times, so a
        // bone without keys can still stop the fill.
        if (!bone.rotations.empty() || !bone.positions.empty() || !bone.rotationKeyTimes.empty() ||
            !bone.positionKeyTimes.empty())
            return false;
    }
    for (PlannedBone& bone : plan.bones) {
        // restLocal is already relative to the parent bone, as keys are.
        bone.rotations.push_back({0.0, RotationOf(bone.restLocal)});
        bone.positions.push_back({0.0, bone.restLocal.Translation()});
        bone.rotationKeyTimes.push_back(0.0);
        bone.positionKeyTimes.push_back(0.0);
    }
    return true;
}
