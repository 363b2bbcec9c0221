// The diffuse textures of the read file's materials, found as a reader of the
// file finds them: beside the model file (the path the file gives, taken
// from the model's folder, then its bare file name there).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/imported_scene.h"

struct TextureImage {
    std::string name; // the path as the file gives it
    int width = 0;    // 0: none
    int height = 0;
    std::vector<std::uint8_t> rgba; // four bytes a pixel, rows bottom first (OpenGL's order)
};

struct MaterialTextures {
    std::vector<TextureImage> images;     // each texture the file names once, when it could be read
    std::vector<std::int32_t> ofMaterial; // per material: index into images, or -1 for its colour alone
    std::vector<std::string> warnings;    // one per texture not found or not readable
};

// Looks up and decodes each material's diffuse texture. modelPath is the
// model file; its folder is where textures are looked for.
MaterialTextures LoadMaterialTextures(const ImportedScene& scene, const std::string& modelPath);
