// Placeholders until key collection and joint poses land.
#include "model/export_model.h"
#include "skeleton/joint_pose.h"

// No joint is changed here: keys and poses stay as they were.
void ExportJoint::CollectKeyTimes() {}
bool ExportJoint::CollectNextKeyTimes() { return false; }
void ExportJoint::CollectFloatTrackKeys(Animatable*) {}
Matrix3 ExportJoint::WorldTransform(TimeValue) { return Matrix3(TRUE); }
Matrix3 ExportJoint::ParentWorldTransform(TimeValue) { return Matrix3(TRUE); }
// Neither output is written, so a caller must initialise both points beforehand.
void ExportJoint::LocalPose(TimeValue, Point3*, Point3*) {}
void ExportJoint::KeyPose(TimeValue, TimeValue, Point3*, Point3*) {}
void ExportJoint::EvaluateKeys() {}
// The angle is not wrapped: 7 stays 7.
float WrapAngle(float a) { return a; }
