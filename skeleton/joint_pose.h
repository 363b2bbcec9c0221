// Joint poses: a joint's transform relative to its parent joint (its rest
// pose) and its keys, each relative to that rest pose. Transforms are
// unscaled, row-vector (p * M) and in the file's Y-up frame: axisConversion
// turns the host's frame into it.
#pragma once

#include <cstdint>

#include "host/matrix3.h"
#include "model/export_joint.h"
#include "skeleton/key_times.h"

// The angle (radians) brought into the open interval (-2 pi, 2 pi) by
// subtracting or adding 2 pi (the float 6.2831855) one turn at a time; exactly
// +-2 pi gives 0. An angle that is not finite gives 0, and so does one too
// large for a turn to change it (above about 2^27).
float WrapAngle(float a);

// The joint's node to the file's world at t (ticks), without scale.
Matrix3 JointToWorld(const ExportJoint& joint, TimeValue t, const Matrix3& axisConversion);
// The same for the parent joint's node; the identity for a root.
Matrix3 ParentToWorld(const ExportJoint& joint, TimeValue t, const Matrix3& axisConversion);

// The joint's rotation (Euler XYZ radians) and translation relative to its
// parent joint at t. Either output may be null.
void LocalPose(const ExportJoint& joint, TimeValue t, const Matrix3& axisConversion, Point3* rotationOut,
               Point3* positionOut);
// The key at t relative to the rest pose at t0: the rotation and translation
// of keyToRest, where localAtTime = keyToRest * localAtRest.
void KeyPose(const ExportJoint& joint, TimeValue t0, TimeValue t, const Matrix3& axisConversion, Point3* rotationOut,
             Point3* positionOut);

// The time settings key evaluation reads: the rest pose's time (the start of
// the animation range) and the scale from ticks to seconds.
struct KeyTiming {
    TimeValue restTime = 0;
    std::int32_t ticksPerFrame = 0;
    float framesPerSecond = 0;
};

// Fills the joint's rotation and position keys, one per collected time in
// the order collected, with the values KeyPose gives against the rest pose at
// timing.restTime, and times in seconds from scene time 0.
void EvaluateKeys(ExportJoint& joint, const KeyTimes& times, const KeyTiming& timing, const Matrix3& axisConversion);
