// The read file's meshes and joints at one time of a clip, as a reader
// plays them: each vertex carried by its joints' world transforms times their
// offset matrices, weighted (linear blend skinning), its normal turned alike.
//
// Frame: the file's own (Y up), in its units.
#pragma once

#include <cstdint>
#include <vector>

#include "import/imported_scene.h"
#include "import/posing/source_pose.h"

struct PosedMesh {
    std::uint32_t mesh = 0;       // index into ImportedScene::meshes
    std::vector<float> positions; // x, y, z per vertex, world
    std::vector<float> normals;   // x, y, z per vertex, unit length (from the triangles when the mesh has none)
};

struct PosedFrame {
    std::vector<PosedMesh> meshes; // every mesh of every node, in node order
    std::vector<float> joints;     // x, y, z of every joint, world
    std::vector<float> bones;      // x, y, z pairs, world: a joint's parent joint, then the joint
};

// Per node of the scene: -2 when it is no joint, else the nearest joint
// above it (-1 for none). A joint is a node that a skin's bone names or a
// clip's channel moves (a .ms3d's reader gives every joint with keys one).
std::vector<std::int32_t> FindJoints(const ImportedScene& scene);

// The scene at seconds into clip (-1: the rest pose, every node at its own
// transform). joints: FindJoints' answer. A vertex without usable weights
// stays where its node puts it; a vertex's weights are normalised, so that
// weights stored as rounded percentages do not shrink it.
PosedFrame PoseFrame(const SourcePose& pose, const std::vector<std::int32_t>& joints, int clip, double seconds);
