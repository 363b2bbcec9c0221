// The source's bind pose, the rest the file's skeleton takes: every skin
// joint where its inverse bind matrix (assimp's bone offset) puts it, every
// other node at its own transform under its parent's rest. The clips then
// pose the model from there, as the source's own skinning does: a vertex
// blended from a rest that is not the bind pose moves wrongly wherever its
// joints' skinning matrices disagree at that rest.
#pragma once

#include <string>
#include <vector>

#include "import/imported_scene.h"
#include "import/posing/source_transform.h"

struct BindPose {
    // nodeToWorld at rest, indexed like ImportedScene::nodes, in the source's
    // frame and units (scale kept).
    std::vector<Affine> world;
    // A joint that two skins bind differently: it keeps the first (in the
    // scene's node and mesh order), with one line each.
    std::vector<std::string> warnings;
};

// A skin joint's world at bind is skinSpace * meshToBone^-1: skinSpace is the
// world of the mesh's node without animation, or, where the source's joints
// stand in the bind pose as they are (every bone's own world times its
// offset the same), that common transform, so the rest is what the source
// shows. A bind matrix that is not a usable number, or singular, binds
// nothing: that joint rests at its own transform.
BindPose FindBindPose(const ImportedScene& scene);
