// Generated scene files whose size one number sets, for the converter's
// scaling benchmarks: glTF written as text (a .gltf and its .bin) and an OBJ
// with its material library. Each function writes into directory (which must
// exist) and returns the path of the file to convert.
#pragma once

#include <cstddef>
#include <string>

// n nodes all named "node", side by side under the root, each holding the
// one shared triangle.
std::string WriteSameNamedNodes(const std::string& directory, std::size_t n);

// n nodes of distinct names in chains of 16 under the root, each holding the
// one shared triangle.
std::string WriteDistinctNodes(const std::string& directory, std::size_t n);

// n nodes of distinct names in chains of 16 under the root, apart from each
// other, each turned and moved by a clip of 4 keys at times of its own, and
// holding the one shared triangle (bound whole to its node).
std::string WriteAnimatedNodes(const std::string& directory, std::size_t n);

// One node with keys rotation, translation and scale keys each, a frame
// apart at 30 frames a second; no mesh.
std::string WriteKeyedNode(const std::string& directory, std::size_t keys);

// An OBJ of n triangles, each with a material of its own (distinct names and
// colours) from its .mtl library.
std::string WriteManyMaterials(const std::string& directory, std::size_t n);
