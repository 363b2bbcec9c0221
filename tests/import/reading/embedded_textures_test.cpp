// Textures stored inside a source file: a compressed one keeps its bytes and
// format, raw texels become a PNG of the same pixels, and the file name is
// the texture's own or made from the source's stem.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <assimp/texture.h>
#include <stb_image.h>

#include "import/reading/embedded_textures.h"
#include "support/test_support.h"

namespace {

// A compressed texture holding bytes (assimp: mHeight 0, mWidth the size).
// aiTexture deletes its pcData.
void MakeCompressed(aiTexture& texture, const std::vector<std::uint8_t>& bytes, const char* hint, const char* name) {
    texture.mWidth = static_cast<unsigned>(bytes.size());
    texture.mHeight = 0;
    // The size is rounded up to whole texels, with one to spare: 3 bytes with 4-byte texels give
    // (3 + 3) / 4 + 1 = 2 texels. An empty texture still gets one.
    texture.pcData = new aiTexel[(bytes.size() + sizeof(aiTexel) - 1) / sizeof(aiTexel) + 1];
    std::memcpy(texture.pcData, bytes.data(), bytes.size());
    // At most HINTMAXTEXTURELEN - 1 characters are copied and a shorter hint is padded with zeros;
    // the array's last byte is not written here.
    std::strncpy(texture.achFormatHint, hint, HINTMAXTEXTURELEN - 1);
    texture.mFilename.Set(name);
}

// The field name only labels the test; ownName is what goes into the texture's mFilename, and
// fileName is the expected result.
struct NameCase {
    const char* name;
    bool compressed;
    const char* hint;
    const char* ownName;
    const char* fileName;
};

// Folder parts are dropped at both kinds of slash. A compressed texture's own extension wins over
// the hint, so wood.jpeg stays although the hint is png, while a raw one always ends in .png. A
// last part of "." or ".." counts as no name, which leads back to the stem and index.
const NameCase kNames[] = {
    {"CompressedUnnamed", true, "jpg", "", "model_3.jpg"},
    {"CompressedWithoutHint", true, "", "", "model_3.bin"},
    {"CompressedNamedInAFolder", true, "png", "textures\\sub/wood.png", "wood.png"},
    {"CompressedKeepsItsOwnExtension", true, "png", "C:\\maps\\wood.jpeg", "wood.jpeg"},
    {"RawUnnamed", false, "", "", "model_3.png"},
    {"RawNamedTakesPng", false, "", "maps/wood.tga", "wood.png"},
    {"RawNamedWithoutExtension", false, "", "maps/wood", "wood.png"},
    {"CompressedNamedAFolderUp", true, "png", "..", "model_3.png"},
    {"CompressedNamedThisFolder", true, "png", "maps/.", "model_3.png"},
    {"RawNamedAFolderUp", false, "", "maps/..", "model_3.png"},
};

class TextureName : public ::testing::TestWithParam<NameCase> {};

} // namespace

TEST_P(TextureName, IsItsOwnBareNameElseTheStemAndIndex) {
    const NameCase& c = GetParam();
    aiTexture texture;
    if (c.compressed) {
        MakeCompressed(texture, {1, 2, 3}, c.hint, c.ownName);
    } else {
        // A height other than 0 is what marks the texture as raw, so a single texel is enough
        // here.
        texture.mWidth = 1;
        texture.mHeight = 1;
        texture.pcData = new aiTexel[1];
        texture.pcData[0] = aiTexel{};
        texture.mFilename.Set(c.ownName);
    }
    EXPECT_EQ(ExtractEmbeddedTexture(texture, "model", 3).fileName, c.fileName);
}

INSTANTIATE_TEST_SUITE_P(Table, TextureName, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return TestName(info.param.name); });

TEST(EmbeddedTextures, ACompressedTextureKeepsItsBytes) {
    const std::vector<std::uint8_t> jpeg = {0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 7};
    aiTexture texture;
    // The 12 bytes sit in a buffer of (12 + 3) / 4 + 1 = 4 texels, or 16 bytes, so the equality
    // below also shows that the size comes from mWidth and that no spare bytes follow.
    MakeCompressed(texture, jpeg, "jpg", "");
    const EmbeddedTexture out = ExtractEmbeddedTexture(texture, "s", 0);
    EXPECT_EQ(out.fileName, "s_0.jpg");
    EXPECT_EQ(out.bytes, jpeg);
}

// assimp stores raw texels b, g, r, a; the PNG holds r, g, b, a, row by row.
TEST(EmbeddedTextures, RawTexelsBecomeAPngOfTheSamePixels) {
    aiTexture texture;
    texture.mWidth = 3;
    texture.mHeight = 2;
    texture.pcData = new aiTexel[6];
    std::vector<std::uint8_t> rgba;
    // The colour values are all different, from 1, 2, 3 up to 51, 52, 53, so swapped channels or
    // rows would show. Alpha falls from 255 to 55, which shows that it is kept and does not change
    // the colours.
    for (unsigned i = 0; i < 6; ++i) {
        aiTexel& t = texture.pcData[i];
        t.b = static_cast<unsigned char>(10 * i + 1);
        t.g = static_cast<unsigned char>(10 * i + 2);
        t.r = static_cast<unsigned char>(10 * i + 3);
        t.a = static_cast<unsigned char>(255 - 40 * i);
        rgba.insert(rgba.end(), {t.r, t.g, t.b, t.a});
    }
    const EmbeddedTexture out = ExtractEmbeddedTexture(texture, "s", 1);
    EXPECT_EQ(out.fileName, "s_1.png");
    int w = 0, h = 0, channels = 0;
    // The last argument asks for 4 channels whatever the PNG holds, so the pixels can be compared
    // with rgba byte for byte: 3 * 2 * 4 = 24 bytes.
    stbi_uc* pixels = stbi_load_from_memory(out.bytes.data(), static_cast<int>(out.bytes.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + rgba.size()), rgba);
    stbi_image_free(pixels);
}
