// Finding the Skin and Physique modifiers on a node's modifier stacks.
#pragma once

#include "host/inode.h"

// The first modifier of that kind, top of the outermost stack first; null
// when there is none.
Modifier* FindSkinModifier(INode* node);
Modifier* FindPhysiqueModifier(INode* node);
