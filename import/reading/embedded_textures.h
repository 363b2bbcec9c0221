// Textures stored inside a source file (.glb, FBX), made ready to be written
// beside the output.
#pragma once

#include <string>

#include "import/imported_scene.h"

struct aiTexture;

// A compressed texture (mHeight 0) keeps its own bytes and format; an
// uncompressed one (BGRA texels) becomes a PNG. The file name is the
// texture's own bare file name when it has one, else "<stem>_<index>.<ext>"
// with stem the source file's name without extension.
EmbeddedTexture ExtractEmbeddedTexture(const aiTexture& texture, const std::string& stem, int index);
