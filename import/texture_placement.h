// Textures beside the output. The file names each texture by its bare file
// name and readers look for it beside the .ms3d, so every texture the file
// names is put there: embedded ones written from the source, external ones
// found as assimp's viewers find them and copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/imported_scene.h"

// The folder of a file's path: what comes before its last slash ("." for
// none, "/" for the root).
std::string FolderOf(const std::string& path);

// The file name a texture path gets in the file: what follows its last
// slash or backslash.
std::string TextureFileName(const std::string& path);

// Where an external texture named by path is looked for, in order: the path
// as given (backslashes also read as slashes), relative to the input's
// folder, then its bare name beside the input.
std::vector<std::string> TextureCandidates(const std::string& path, const std::string& inputPath);

// Puts the textures of the given source materials beside outputPath, each
// file name once. An existing file of that name with other bytes is kept;
// a texture that cannot be found or written is skipped. Returns one warning
// per texture not placed.
std::vector<std::string> PlaceTextures(const ImportedScene& source, const std::vector<std::uint32_t>& materials,
                                       const std::string& inputPath, const std::string& outputPath);
