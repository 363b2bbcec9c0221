// The textures of a converted scene, gathered before the export: the file's
// texture fields name each texture by a bare file name and readers look for
// it beside the model, so every distinct texture gets a file name of its
// own, and its bytes are found (embedded, or in INPUT's folder tree,
// import/textures/texture_lookup.h) to be placed once the export has written the
// model (import/textures/texture_placement.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/imported_scene.h"
#include "import/textures/texture_bytes.h"

struct GatheredTexture {
    std::string fileName; // beside the output; unique among the scene's textures
    TextureBytes bytes;   // what the file gets, when found: an embedded texture's bytes, or the file found
    std::string problem;  // why it cannot be placed (a warning); "" when bytes hold it
};

// Gathers the textures of the scene's materials, in the materials' order,
// and sets each textured material's textureFile (and each embedded
// texture's fileName, and the texture of the materials that use it).
//
// Two materials share a texture when they share its bytes (an external one
// found, or an embedded one), or, for an external texture not found, the
// path as the source gives it. External textures are only found here, not
// read: their files are compared and copied in pieces. A texture's file name is the bare name the
// source gives it (what follows the last slash or backslash); a second,
// different texture whose name is taken (letter case aside, as Windows
// compares names) gets "<stem>_2<extension>", then "_3" and on. Names are
// cut to the file's texture field on a UTF-8 character boundary.
std::vector<GatheredTexture> GatherTextures(ImportedScene& scene, const std::string& inputPath);
