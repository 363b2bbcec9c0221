// Placeholders until the skeleton stages land.
#include "model/export_model.h"
#include "skeleton/joint_pose.h"
#include "skeleton/modifier_search.h"

// No joint is added or changed here; assembly only marks vertices as unbound.
void ExportModel::AddBone(INode*) {}
void ExportModel::AssembleSkeleton() {
    // 255 is the index meaning no joint, written to every vertex so that none keeps an earlier
    // binding.
    for (auto& v : vertices)
        v.boneId = 255;
}
void ExportJoint::CollectKeyTimes() {}
bool ExportJoint::CollectNextKeyTimes() { return false; }
void ExportJoint::CollectFloatTrackKeys(Animatable*) {}
Matrix3 ExportJoint::WorldTransform(TimeValue) { return Matrix3(TRUE); }
Matrix3 ExportJoint::ParentWorldTransform(TimeValue) { return Matrix3(TRUE); }
// Both outputs keep whatever the caller put there.
void ExportJoint::LocalPose(TimeValue, Point3*, Point3*) {}
void ExportJoint::KeyPose(TimeValue, TimeValue, Point3*, Point3*) {}
void ExportJoint::EvaluateKeys() {}
float WrapAngle(float a) { return a; }
