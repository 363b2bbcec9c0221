#include "import/reading/embedded_textures.h"

#include <cstring>

#include <assimp/texture.h>

#include "import/reading/png_encoding.h"
#include "import/reading/path_parts.h"

namespace {

// assimp's format hint of a compressed texture ("png", "jpg"); "bin" when
// the file gives none.
std::string Extension(const aiTexture& texture) {
    std::string hint(texture.achFormatHint, strnlen(texture.achFormatHint, HINTMAXTEXTURELEN));
    return hint.empty() ? "bin" : hint;
}

} // namespace

EmbeddedTexture ExtractEmbeddedTexture(const aiTexture& texture, const std::string& stem, int index) {
    const bool compressed = texture.mHeight == 0;
    const std::string extension = compressed ? Extension(texture) : "png";
    EmbeddedTexture out;
    out.fileName = TextureFileName(texture.mFilename.C_Str());
    // "." and ".." name folders, never a file beside the output.
    if (out.fileName.empty() || out.fileName == "." || out.fileName == "..")
        out.fileName = stem + "_" + std::to_string(index) + "." + extension;
    else if (!compressed) // its pixels are written as PNG whatever its name says
        out.fileName = out.fileName.substr(0, out.fileName.find_last_of('.')) + ".png";

    if (compressed) {
        // mWidth is the size in bytes of the file held in pcData.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(texture.pcData);
        if (bytes)
            out.bytes.assign(bytes, bytes + texture.mWidth);
        return out;
    }
    const std::size_t pixels = std::size_t(texture.mWidth) * texture.mHeight;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const aiTexel& texel = texture.pcData[i]; // stored b, g, r, a
        rgba.insert(rgba.end(), {texel.r, texel.g, texel.b, texel.a});
    }
    out.bytes = EncodePng(static_cast<int>(texture.mWidth), static_cast<int>(texture.mHeight), rgba);
    return out;
}
