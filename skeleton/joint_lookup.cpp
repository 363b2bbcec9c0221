#include "skeleton/joint_lookup.h"

#include <cstring>
#include <string>

#include "model/file_rules.h"

std::string_view FieldView(const char* field) {
    const void* end = std::memchr(field, 0, kNameFieldSize);
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : kNameFieldSize;
    return std::string_view(field, length);
}

JointLookup::JointLookup(const ExportModel& model) : model(model) {
    for (std::size_t j = 0; j < model.joints.size(); ++j) {
        jointByName.emplace(FieldView(model.joints[j].name), j);
        jointByNode.emplace(model.joints[j].node, j);
    }
    for (const BoneRedirect& redirect : model.boneRedirects)
        redirectTarget.emplace(redirect.removedNode, redirect.targetNode);
}

std::size_t JointLookup::JointOf(const char* nameField) {
    const std::string_view name = FieldView(nameField);
    auto found = known.find(name);
    if (found == known.end())
        found = known.emplace(name, Resolve(name)).first;
    return found->second;
}

// A vertex bound to a dropped bone goes to the joint that stands for it. A
// redirect to a bone that has no joint either (an unselected bone below an
// unselected bone) leaves it unbound.
std::size_t JointLookup::Resolve(std::string_view boneName) const {
    if (!redirectTarget.empty()) {
        INode* boneNode = model.hostInterface->GetINodeByName(std::string(boneName).c_str());
        auto redirect = boneNode ? redirectTarget.find(boneNode) : redirectTarget.end();
        if (redirect != redirectTarget.end()) {
            auto target = jointByNode.find(redirect->second);
            if (target == jointByNode.end())
                return kNoJointIndex;
            boneName = FieldView(model.joints[target->second].name);
        }
    }
    auto joint = jointByName.find(boneName);
    return joint == jointByName.end() ? kNoJointIndex : joint->second;
}
