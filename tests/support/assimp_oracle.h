// An independent reader for what the tests write: Assimp's MilkShape 3D
// importer opens the file (no post-processing, so nothing is welded or
// reordered) and the scene is summed up in plain structs the tests compare
// with the model they exported.
//
// How Assimp presents a MilkShape 3D file: one mesh per group, in group
// order and without the group's name; every triangle corner its own vertex
// (so a mesh of n triangles has 3n positions, corner by corner); per mesh one
// bone for each joint its corners are bound to, with (corner, 1.0) weights;
// the joints as nodes under "<MS3DRoot>/<MS3DJointRoot>"; one animation
// whose channels are the joints with keys (a joint with rotation keys only
// gets one position key added). A file without groups is refused.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

struct AssimpBone {
    std::string name;
    std::vector<std::pair<unsigned, float>> weights; // mesh vertex index, weight
};

struct AssimpMesh {
    std::string name; // empty: the importer drops group names
    unsigned triangles = 0;
    std::vector<std::array<float, 3>> positions; // corner by corner
    unsigned materialIndex = 0;
    std::vector<AssimpBone> bones;
};

struct AssimpMaterial {
    std::string name;
    std::array<float, 3> diffuse{};
    std::string texture; // diffuse texture path, "" for none
};

struct AssimpChannel {
    std::string node;
    unsigned rotationKeys = 0;
    unsigned positionKeys = 0;
};

struct AssimpView {
    bool opened = false;
    std::string error; // Assimp's message when it refused the file
    std::vector<AssimpMesh> meshes;
    std::vector<AssimpMaterial> materials;
    // Every node as the names from the root down, joined by '/', depth
    // first, parents before children.
    std::vector<std::string> nodePaths;
    std::vector<AssimpChannel> channels;

    // True when some node path ends in ".../parent/child".
    bool HasEdge(const std::string& parent, const std::string& child) const;
};

class ExportModel;

// Reads the file with Assimp, whatever it holds.
AssimpView ReadWithAssimp(const std::string& path);

// Opens a file the tests wrote: a file with groups must be read, one without
// groups must be refused for exactly that reason. view, when given, gets
// what Assimp read.
::testing::AssertionResult AssimpAccepts(const std::string& path, AssimpView* view = nullptr);

// AssimpAccepts, and what Assimp read agrees with the model that was
// written: per group its triangle count, every corner's position and the
// joint each corner is bound to; the material count; every joint under its
// parent; the key counts of the animated joints.
::testing::AssertionResult AssimpReadsModel(const std::string& path, const ExportModel& model);
