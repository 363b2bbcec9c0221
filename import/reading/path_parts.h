// Parts of paths: the folders where the converter looks up files or puts
// them beside others, and the bare names textures get.
#pragma once

#include <string>

// What precedes path's last slash: "." for a bare name, "/" for a file in
// the root folder.
std::string FolderOf(const std::string& path);

// The file name a texture path gets in the file: what follows its last
// slash or backslash.
std::string TextureFileName(const std::string& path);
