// A file the converter adds beside the output (a texture), placed as the
// model file itself is: written into a new temporary file, created
// exclusively in the same folder, then given its name in one step. Nothing
// is ever written through what stands at the name: not a link, dangling or
// not, not a pipe or a device; those are kept. An earlier regular file of
// the name is kept too (one with the same bytes already counts as placed)
// unless the placement replaces changed copies, which it then does by the
// rename, never by writing into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/textures/texture_bytes.h"

// Which earlier regular files of a placement's name are replaced when they
// differ: none, or those last modified before a time. A batch of
// conversions into one folder replaces what earlier runs left there, never
// what another of its own conversions has just written.
struct Replacing {
    bool changed = false;            // an earlier file that differs is replaced
    std::int64_t before = INT64_MAX; // ... when last modified before this, in seconds since the epoch
};

struct FilePlacement {
    std::string problem;   // "" when the file is in place; else why not, in a few words naming path
    bool replaced = false; // an earlier, different regular file of the name was replaced
};

// Puts the texture's bytes at path; an earlier regular file there that
// differs is replaced as replacing says. No temporary file is left behind,
// whatever fails.
FilePlacement PlaceFile(const TextureBytes& texture, const std::string& path, const Replacing& replacing);

// PlaceFile of bytes in memory, keeping whatever stands at path. Returns its
// problem.
std::string PlaceNewFile(const std::vector<std::uint8_t>& bytes, const std::string& path);
