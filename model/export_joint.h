// A joint of the model: its file header, its keys, and the bone node it was
// made from.
#pragma once

#include <cstddef>
#include <vector>

#include "host/inode.h"
#include "model/export_records.h"
#include "model/file_rules.h"

// A joint's key counts in the file are 16 bits wide: a key list holds at
// most this many keys there.
const std::size_t kMaxJointKeys = kMaxFileCount;

struct ExportJoint : ExportJointHeader {
    // Times in seconds from scene time 0; in time order once skeleton
    // assembly has run.
    std::vector<JointKey> rotationKeys;
    std::vector<JointKey> positionKeys;
    INode* node = nullptr;         // the bone node; not owned
    INode* parentNode = nullptr;   // the parent joint's node, null for a root; not owned
    Point3 worldPosition{0, 0, 0}; // the node's world translation at time 0, host frame
};
