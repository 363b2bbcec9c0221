// A written MilkShape 3D file as the preview's scene: decoded by the
// converter's own reader (import/reading/ms3d_file.h), which holds every
// count the file can (assimp refuses files past 32767 vertices or
// triangles), and laid out as assimp lays out the file it reads, so that
// the preview draws what such a reader shows:
// - the root holds one mesh per group, each triangle corner a vertex of its
//   own with the triangle's normal and texture coordinates there (v = 1 - t);
// - each joint is a node under its parent joint (by name; else under the
//   root), placed by its rest rotation (Euler XYZ) and position;
// - a skinned mesh's bones are the joints its vertices name, with their
//   weights (the vertex's own joint alone, or with the weights extension up
//   to four), and each bone's offset the inverse of its joint's rest world;
// - one clip over the file's frames, at its frame rate, in which each joint
//   with keys has a channel: rotations are the rest's followed by the key's,
//   positions the rest's plus the key's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/imported_scene.h"

// Whether the bytes start as a MilkShape 3D file.
bool IsMs3dFile(const std::vector<std::uint8_t>& bytes);

// Decodes bytes into scene, which must be empty; false with the reason when
// the file is not whole up to its joints or names records it does not hold.
bool ReadWrittenScene(const std::vector<std::uint8_t>& bytes, ImportedScene& scene, std::string* error);
