// Which scene nodes are bones. The scene walk asks it of every node, bone
// collection of a bone's parent, key time collection of a joint's node.
#pragma once

#include "host/inode.h"

// A bone object, an old-style bone, or a node under a biped controller; never
// a dummy helper or the root.
bool IsBone(INode* node);
// A bone under a biped controller.
bool IsBiped(INode* node);
