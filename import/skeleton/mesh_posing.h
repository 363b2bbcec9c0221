// Mesh posing, the skeleton plan's second stage: the meshes the skeleton
// moves, posed at rest (the bind pose) with each vertex's weights.
#pragma once

#include <vector>

#include "import/skeleton/bone_choice.h"
#include "import/skeleton/planned_skeleton.h"

struct MeshPosing {
    // Skinned or rigidly bound meshes, and meshes whose weights were left
    // out, in the scene's node order. Their weights and rigidBone name
    // source nodes, not yet bones.
    std::vector<PlannedMesh> meshes;
    double modelSize = 0; // bounding-box diagonal at rest of every mesh's vertices and every bone
};

// Skinned meshes take their pose at rest by linear blend skinning: each
// vertex is carried by its bones' world transforms (worldAtRest, per node)
// times their offset matrices, weighted. Weights are normalised (some files'
// do not sum to 1, and no viewer shrinks a model for it). A mesh without
// skin under an animated bone is bound whole to the nearest one.
MeshPosing PoseMeshes(const ImportedScene& scene, const BoneChoice& bones, const std::vector<Affine>& worldAtRest);
