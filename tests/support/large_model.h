// A scene file past the MilkShape 3D file's limits, written for the tests and
// the benchmark (no shared model is that large): a DirectX .x file that
// assimp reads, with
// - "Torus": a textured torus of 120000 triangles in 96 patches, with UV
//   seams and hard edges between them;
// - "Ball": a textured sphere of 19800 triangles, placed and scaled;
// - "Crate": a 12-triangle box with hard edges and no texture;
// - "Arm": a textured cylinder of 9600 triangles skinned to the bones
//   "Shoulder" and "Elbow" (blended around the elbow).
// 149412 triangles in all. The textures it names are written beside it.
#pragma once

#include <cstddef>
#include <string>

struct LargeModelFile {
    std::string path;          // the .x file
    std::size_t triangles = 0; // in all meshes
    std::size_t meshes = 0;
};

// Writes the model into directory as name (and its textures beside it).
LargeModelFile WriteLargeModel(const std::string& directory, const std::string& name = "large.x");

// A model of many objects: objects boxes of 12 triangles, each in a frame of
// its own (placed on a grid, scaled a little differently), painted in turn
// with one of materials materials (each mesh holds its own copy, as .x files
// do). The boxes have hard edges
// and no texture.
LargeModelFile WriteManyObjectsModel(const std::string& directory, std::size_t objects = 300,
                                     std::size_t materials = 10, const std::string& name = "many.x");
