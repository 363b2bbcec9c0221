// What a source file holds of skinning and animation, as plain records beside
// those of imported_scene.h: each skinned mesh's bones with their weights and
// offset matrices, each clip's channels with their keys.
//
// Frames and units: the source's own, as assimp hands them (like the rest of
// ImportedScene). Key times are seconds from the clip's start: assimp's ticks
// divided by the clip's ticks per second (25 when the file gives none, as
// assimp's viewer assumes).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ImportedVertexWeight {
    std::uint32_t vertex = 0; // index into the mesh's vertices
    float weight = 0;         // as the file gives it: may be NaN, negative, or not sum to 1
};

// One bone of a skinned mesh.
struct ImportedSkinBone {
    std::string name;       // the node the bone names
    std::int32_t node = -1; // index into ImportedScene::nodes of the first node of that name; -1 for none
    // assimp's offset matrix, mesh space to the bone's space at bind time, laid
    // out as SourceMatrix::m (row-major 3 x 4, for column vectors).
    std::array<float, 12> meshToBone{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::vector<ImportedVertexWeight> weights;
};

struct ImportedVectorKey {
    double seconds = 0;
    std::array<float, 3> value{};
};

struct ImportedRotationKey {
    double seconds = 0;
    std::array<float, 4> wxyz{1, 0, 0, 0}; // unit quaternion, assimp's sense (column vectors)
};

// The keys of one node in one clip, each list in ascending time. A list
// without keys leaves that part of the node's transform as the node has it.
struct ImportedChannel {
    std::int32_t node = -1; // index into ImportedScene::nodes
    std::vector<ImportedVectorKey> positions;
    std::vector<ImportedRotationKey> rotations;
    std::vector<ImportedVectorKey> scales;
};
