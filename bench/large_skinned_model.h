// A generated skinned glTF far past the file's limits, for the converter's
// large-model benchmark: triangles wavy sheets in 20 meshes, all skinned to
// one skeleton of 100 bones with 4 weights per vertex, and a 10 s clip at
// 30 frames a second that turns every bone.
#pragma once

#include <cstddef>
#include <string>

// Writes the model (a .gltf beside its .bin) into directory, which must
// exist, with about triangles triangles in all (exactly, for multiples of
// 20 * 2 * 50 * 125 = 250000); returns the .gltf's path.
std::string WriteLargeSkinnedModel(const std::string& directory, std::size_t triangles);
