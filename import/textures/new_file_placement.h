// A file the converter adds beside the output (a texture), placed as the
// model file itself is: written whole into a new temporary file, created
// exclusively in the same folder, then given its name in one step. Unlike
// the model, it never replaces anything: not an existing file (one with the
// same bytes already counts as placed), not a link, dangling or not, not a
// pipe or a device; nothing is ever written through them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Puts bytes at path. Returns "" when the file is in place (written now, or
// there already with the same bytes), else why not, in a few words naming
// path. No temporary file is left behind, whatever fails.
std::string PlaceNewFile(const std::vector<std::uint8_t>& bytes, const std::string& path);
