// Joint world transforms computed from a written MilkShape 3D file, in the
// two ways readers play a joint's keys:
// - RestThenKey (MilkShape 3D's own): the local transform is the key
//   transform followed by the rest transform, so a position key is turned by
//   the rest rotation: R = Rrest Rkey, t = Rrest tkey + trest;
// - PositionAdded (assimp, Irrlicht): R = Rrest Rkey, t = trest + tkey.
// Rotations are Euler XYZ (about X, then Y, then Z); keys are interpolated
// spherically (rotations) and linearly (positions), held outside their
// ends. Column vectors throughout. It shares no code with the writer.
#pragma once

#include <string>
#include <vector>

#include <Eigen/Geometry>

#include "support/ms3d_file_reader.h"

enum class KeyConvention { RestThenKey, PositionAdded };

// Per joint, in file order: its world transform at seconds (the rest pose
// when no joint has keys). A joint whose parent name matches no joint is a
// root.
std::vector<Eigen::Affine3d> JointWorlds(const Ms3dFile& file, double seconds, KeyConvention convention);

// Per joint, in file order: its world transform at rest, the rest poses
// composed down the chain, keys ignored.
std::vector<Eigen::Affine3d> JointRestWorlds(const Ms3dFile& file);

// Every key time of the file, in seconds, ascending, unique.
std::vector<double> FileKeySeconds(const Ms3dFile& file);

// The joint's index by name (its name field's text), -1 when none.
int JointIndex(const Ms3dFile& file, const std::string& name);
