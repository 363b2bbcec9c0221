/*
 * Turns the texture names of a scene's materials into decoded images, looking each distinct name
 * up once. A name not met before becomes a list of paths; the first that opens is decoded and
 * turned bottom row first, and the outcome, an image index or -1, is kept for later materials with
 * the same name. A failure becomes a warning rather than an end to the loading, so every material
 * still gets its entry.
 */
#include "preview/material_textures.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <stb_image.h>

#include "import/reading/path_parts.h"

namespace {

// Where a texture of that name is looked for, in order.
std::vector<std::string> Candidates(const std::string& texture, const std::string& modelPath) {
    std::string slashes = texture;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const std::string folder = FolderOf(modelPath);
    std::vector<std::string> candidates;
    // Reads the first character, so the name must not be empty; LoadMaterialTextures checks that.
    // A path from the root is not joined to the folder: only its file name is tried.
    if (slashes[0] != '/')
        candidates.push_back(folder + "/" + slashes);
    candidates.push_back(folder + "/" + TextureFileName(texture));
    return candidates;
}

// Decodes the first candidate that opens; "" on success, else why not.
std::string Decode(const std::vector<std::string>& candidates, const std::string& modelPath, TextureImage& image) {
    std::string failure;
    for (const std::string& path : candidates) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            continue;
        int channels = 0;
        // The last argument asks for four channels whatever the file holds, so a row is width * 4
        // bytes below.
        stbi_uc* texels = stbi_load_from_file(file, &image.width, &image.height, &channels, 4);
        std::fclose(file);
        // A file that opens but does not decode ends the search: a later candidate is not tried.
        if (!texels)
            return "cannot decode '" + path + "' (" + stbi_failure_reason() + ")";
        // stb gives rows top first; OpenGL wants the bottom row first.
        const std::size_t row = std::size_t(image.width) * 4;
        image.rgba.resize(row * std::size_t(image.height));
        for (int y = 0; y < image.height; ++y)
            std::memcpy(&image.rgba[row * std::size_t(image.height - 1 - y)], texels + row * std::size_t(y), row);
        stbi_image_free(texels);
        return "";
    }
    return "not found beside '" + modelPath + "'";
}

} // namespace

MaterialTextures LoadMaterialTextures(const ImportedScene& scene, const std::string& modelPath) {
    MaterialTextures textures;
    std::map<std::string, std::int32_t> byName; // -1: named once already, not readable
    for (const ImportedMaterial& material : scene.materials) {
        std::int32_t index = -1;
        if (!material.texture.empty()) {
            const auto known = byName.find(material.texture);
            if (known != byName.end()) {
                index = known->second;
            } else {
                TextureImage image;
                image.name = material.texture;
                const std::string failure = Decode(Candidates(material.texture, modelPath), modelPath, image);
                if (failure.empty()) {
                    index = static_cast<std::int32_t>(textures.images.size());
                    textures.images.push_back(std::move(image));
                } else {
                    textures.warnings.push_back("texture '" + material.texture + "': " + failure +
                                                "; drawn in its material's colour");
                }
                // Failures are kept too, as -1, so a name shared by several materials warns once.
                byName.emplace(material.texture, index);
            }
        }
        textures.ofMaterial.push_back(index);
    }
    return textures;
}
