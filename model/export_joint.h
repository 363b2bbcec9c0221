// A joint of the model: its file header, its keys and what key collection
// and pose evaluation need to reach the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/inode.h"
#include "model/export_records.h"

class ExportModel;

// A joint's key counts in the file are 16 bits wide: a key list holds at
// most this many keys there.
const std::size_t kMaxJointKeys = 0xFFFF;

struct ExportJoint : ExportJointHeader {
    std::vector<JointKey> rotationKeys; // in collection order until assembly sorts them
    std::vector<JointKey> positionKeys;
    INode* node = nullptr;       // the bone node; not owned
    INode* parentNode = nullptr; // the parent joint's node, null for a root; not owned
    Point3 worldPosition{0, 0, 0}; // node's world translation at time 0, host frame
    ExportModel* model = nullptr;  // the owning model

    // File record: 93 header bytes, then the rotation keys, then the position
    // keys, at most kMaxJointKeys of each (the first ones in list order);
    // the counts written are the numbers of keys written.
    std::size_t SerializedSize() const;
    void Serialize(std::uint8_t* buffer) const;

    // Key time collection (times in ticks).
    void CollectKeyTimes();
    bool CollectNextKeyTimes();
    void CollectFloatTrackKeys(Animatable* anim);

    // Poses. Times are host ticks; transforms are unscaled, in the file's frame.
    Matrix3 WorldTransform(TimeValue t);
    Matrix3 ParentWorldTransform(TimeValue t);
    void LocalPose(TimeValue t, Point3* rotationOut, Point3* positionOut);
    void KeyPose(TimeValue t0, TimeValue t, Point3* rotationOut, Point3* positionOut);
    void EvaluateKeys();
};
