// Which joint a bone name binds a vertex to, once the joints are in file
// order.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "model/export_model.h"

// No joint: the name names none, or a bone whose stand-in has none either.
const std::size_t kNoJointIndex = static_cast<std::size_t>(-1);

// A 32-byte name field as the string it compares as: up to the first zero
// byte, at most 32 bytes. Views the field itself.
std::string_view FieldView(const char* field);

// Answers with the first joint of a name, or, for a bone that got no joint of
// its own, the joint that stands for it. Each indices keeps the first match of
// a linear search: the first joint of a name, the first joint of a node, the
// first redirect of a node. A name's joint depends on the name alone, so it
// is worked out (and the host asked) once per distinct name.
class JointLookup {
public:
    // model's joints, redirects and host interface must outlive the lookup.
    explicit JointLookup(const ExportModel& model);

    // The index in file order of the joint the name field binds to, or
    // kNoJointIndex. The field must stay put while the lookup lives.
    std::size_t JointOf(const char* nameField);

private:
    std::size_t Resolve(std::string_view boneName) const;

    const ExportModel& model;
    std::unordered_map<std::string_view, std::size_t> jointByName;
    std::unordered_map<INode*, std::size_t> jointByNode;
    std::unordered_map<INode*, INode*> redirectTarget;
    std::unordered_map<std::string_view, std::size_t> known; // keys view the callers' fields
};
