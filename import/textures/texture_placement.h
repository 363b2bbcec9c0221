// Textures beside the output, once the export has written the model: every
// texture the written file names is put there as a new file
// (import/textures/new_file_placement.h), the textures gathered before the export
// (import/textures/texture_gathering.h) giving their bytes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "import/textures/new_file_placement.h"
#include "import/textures/texture_gathering.h"

// Puts each gathered texture whose file name is among named (the written
// file's texture fields) beside outputPath. An earlier copy there that
// differs is replaced as replacing says (import/textures/new_file_placement.h),
// else kept. Never writes over a file of
// keep (the command's scene files), letter case aside and links followed.
// Returns one warning per such texture not placed: its problem (not found,
// outside INPUT's folder tree, unreadable, too large), or what stands at its
// place; and one note per copy replaced.
std::vector<std::string> PlaceTextures(const std::vector<GatheredTexture>& textures, const std::set<std::string>& named,
                                       const std::string& outputPath, const Replacing& replacing = Replacing{},
                                       const std::vector<std::string>& keep = {});
