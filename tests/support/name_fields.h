// Name fields of the model's records read back as strings: up to the first
// zero byte, at most the field's 32 bytes.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "model/export_model.h"

inline std::string FieldString(const char* field) {
    const void* end = std::memchr(field, 0, 32);
    return std::string(field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : 32);
}

// The model's joints' names, in order.
inline std::vector<std::string> JointNames(const ExportModel& model) {
    std::vector<std::string> names;
    for (const ExportJoint& joint : model.joints)
        names.push_back(FieldString(joint.name));
    return names;
}
