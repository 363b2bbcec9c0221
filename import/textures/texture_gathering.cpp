/*
 * Gives every textured material of the scene a file name, with repeats folded into one entry, and
 * writes the names back into the scene it was handed. Materials are taken in order: Find yields
 * bytes or a problem, Known looks for an equal entry among those gathered so far, and FreeName
 * reserves a name only when there is none. A texture with a problem gets an entry and a name as
 * well, because its material still has to name something.
 */
#include "import/textures/texture_gathering.h"

#include <set>

#include "import/hosting/node_names.h"
#include "import/reading/path_parts.h"
#include "import/textures/texture_lookup.h"
#include "model/file_rules.h"

namespace {

// Only A to Z change; the bytes of a multi-byte UTF-8 character pass through, so accented capitals
// stay distinct from their small letters.
std::string Folded(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The first free name of wanted, "<stem>_2<extension>", ... in taken; it is
// then taken.
std::string FreeName(const std::string& wanted, std::set<std::string>& taken) {
    // A leading dot starts no extension: a second ".png" becomes ".png_2", while a second "a.png"
    // becomes "a_2.png".
    const std::size_t dot = wanted.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? wanted.substr(0, dot) : wanted;
    const std::string extension = hasExtension ? wanted.substr(dot) : "";
    std::string name = CutUtf8(wanted, kMaxTextureNameLength);
    // The name is tested after it was cut, so two long names that differ only past the limit still
    // get different numbers. With "Wood.png" taken, "wood.png" becomes "wood_2.png".
    for (int n = 2; taken.count(Folded(name)); ++n) {
        const std::string suffix = "_" + std::to_string(n) + extension;
        // The stem gives up bytes so that the number and extension stay whole; the test keeps the
        // unsigned subtraction from wrapping round.
        const std::size_t room = kMaxTextureNameLength > suffix.size() ? kMaxTextureNameLength - suffix.size() : 0;
        name = CutUtf8(stem, room) + suffix;
    }
    taken.insert(Folded(name));
    return name;
}

// The material's texture as found: its bytes, or the problem.
GatheredTexture Find(const ImportedScene& scene, const ImportedMaterial& material, const std::string& inputPath) {
    GatheredTexture texture;
    const std::int32_t embedded = material.embeddedTexture;
    // An index that is negative or past the end is no error: the texture is then looked up as an
    // external one.
    if (embedded >= 0 && static_cast<std::size_t>(embedded) < scene.embeddedTextures.size()) {
        // The path stays empty, which is what marks these bytes as held in memory.
        texture.bytes.bytes = scene.embeddedTextures[static_cast<std::size_t>(embedded)].bytes;
        return texture;
    }
    const FoundTexture found = FindTexture(material.texture, inputPath);
    const std::string quoted = "texture '" + material.texture + "' ";
    switch (found.result) {
    case FoundTexture::Result::Read:
        texture.bytes.path = found.path;
        texture.bytes.size = found.size;
        return texture;
    case FoundTexture::Result::TooLarge:
        // The shift gives whole MiB rounded down: 314572800 bytes print as 300.
        texture.problem = quoted + "is larger than 256 MiB (" + std::to_string(found.size >> 20) +
                          " MiB); not copied, the file names it all the same";
        break;
    case FoundTexture::Result::Outside:
        texture.problem = quoted + "is outside the input's folder; not copied";
        break;
    case FoundTexture::Result::Unreadable:
        texture.problem = quoted + "cannot be read: " + found.reason;
        break;
    case FoundTexture::Result::NotFound:
        texture.problem = NoFileName(material.texture)
                              ? quoted + "is no file name (a placeholder or setting of the source); the file names "
                                         "it all the same"
                              : quoted + "not found; the file names it all the same";
        break;
    }
    return texture;
}

// The texture already gathered that is the same as texture: the same bytes,
// or, not found, the same path as the source gives it (paths, per texture,
// "" for a found one). textures.size() for none.
std::size_t Known(const std::vector<GatheredTexture>& textures, const std::vector<std::string>& paths,
                  const GatheredTexture& texture, const std::string& path) {
    for (std::size_t t = 0; t < textures.size(); ++t) {
        // Found textures are compared only with found ones. One with a problem is matched by its
        // source path, which is never empty here, so it cannot match the "" stored for a found
        // one.
        const bool same = texture.problem.empty()
                              ? textures[t].problem.empty() && SameBytes(textures[t].bytes, texture.bytes)
                              : paths[t] == path;
        if (same)
            return t;
    }
    return textures.size();
}

} // namespace

std::vector<GatheredTexture> GatherTextures(ImportedScene& scene, const std::string& inputPath) {
    std::vector<GatheredTexture> textures;
    std::vector<std::string> paths; // per texture: the path of one not found, else ""
    std::set<std::string> taken;
    for (ImportedMaterial& material : scene.materials) {
        if (material.texture.empty())
            continue;
        GatheredTexture texture = Find(scene, material, inputPath);
        const std::string path = texture.problem.empty() ? "" : material.texture;
        std::size_t known = Known(textures, paths, texture, path);
        // When nothing matched, known is the old size, which is the new entry's index once it is
        // pushed; the lookup below therefore holds either way. Both vectors must grow together,
        // since Known reads them by one index.
        if (known == textures.size()) {
            texture.fileName = FreeName(TextureFileName(material.texture), taken);
            textures.push_back(std::move(texture));
            paths.push_back(path);
        }
        material.textureFile = textures[known].fileName;
        const std::int32_t embedded = material.embeddedTexture;
        // Embedded textures with equal bytes end up with the same file name. A material with an
        // external texture keeps the source's path in its texture field.
        if (embedded >= 0 && static_cast<std::size_t>(embedded) < scene.embeddedTextures.size()) {
            scene.embeddedTextures[static_cast<std::size_t>(embedded)].fileName = material.textureFile;
            material.texture = material.textureFile;
        }
    }
    return textures;
}
