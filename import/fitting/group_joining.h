// Objects joined to fit the file's groups: a triangle names its group in one
// byte, and MilkShape 3D holds at most 255 groups, so a model that would
// make more (every use of a mesh by a node is a group) has meshes joined
// into one group each where the file cannot tell them apart:
// - meshes of one material (identical ones count as one, as the host merges
//   them) that stay still (on nodes no clip moves and no
//   skin names), each placed into the space of the largest one's node;
// - skinned meshes of one material bound to the same skeleton (their bones
//   under one top node) with the same offset for every bone they share.
// Classes of the most objects join first, until the count fits; the joined
// mesh takes the place of the largest (its node, and so its name). A model
// of fewer than 256 groups stays as it is.
#pragma once

#include <cstddef>
#include <string>

#include "import/imported_scene.h"

// The most groups a file holds.
const std::size_t kMaxGroups = 255;

struct GroupJoining {
    std::size_t groupsBefore = 0;
    std::size_t groupsAfter = 0;
    std::size_t objectsJoined = 0; // objects that went into a joined group
    std::size_t groupsMade = 0;    // the joined groups
};

// Joins scene's meshes as above when they would make more than kMaxGroups
// groups. Joined meshes are added to the scene's meshes; the nodes that
// named their parts no longer do.
GroupJoining JoinGroupsToFit(ImportedScene& scene);

// The warning on a joining, or "" when nothing was joined.
std::string GroupJoiningWarning(const GroupJoining& joining);
