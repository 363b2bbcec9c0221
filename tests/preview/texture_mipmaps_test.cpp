// The texture levels made for the renderer against the renderer's own: every
// level of textures of many shapes, bit for bit, on texels of every value.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "preview/offscreen_context.h"
#include "preview/texture_mipmaps.h"

namespace {

// Checks first which texture sizes get their levels made by the project's own code, then builds
// those levels one from another and compares each with what the GL implementation generated from
// the same texels. The comparison needs a working offscreen context.
TEST(TextureMipmaps, OnlySidesThatHalveDownToOne) {
    EXPECT_TRUE(MipmapsMadeHere(1, 1));
    EXPECT_TRUE(MipmapsMadeHere(256, 8));
    // 6 halves to 3, which is odd, so one unsuitable side is enough to refuse the texture.
    EXPECT_FALSE(MipmapsMadeHere(6, 8));
    EXPECT_FALSE(MipmapsMadeHere(8, 12));
    EXPECT_FALSE(MipmapsMadeHere(0, 8));
}

TEST(TextureMipmaps, EveryLevelIsTheRenderersOwn) {
    OffscreenContext context(16, 16);
    ASSERT_EQ(context.Error(), "");
    const GlApi& gl = context.Gl();
    // Unequal sides matter because one reaches 1 first and must stay there: 64 x 16 goes through 4
    // x 1 and 2 x 1 to 1 x 1.
    const int sides[][2] = {{256, 256}, {64, 16}, {16, 64}, {1, 8}, {8, 1}, {2, 2}, {512, 128}};
    std::mt19937 random(34);
    for (const auto& side : sides) {
        SCOPED_TRACE(std::to_string(side[0]) + " x " + std::to_string(side[1]));
        TextureImage image;
        image.width = side[0];
        image.height = side[1];
        for (int i = 0; i < 4 * side[0] * side[1]; ++i)
            image.rgba.push_back(static_cast<std::uint8_t>(random()));
        GLuint object = 0;
        gl.glGenTextures(1, &object);
        gl.glBindTexture(GL_TEXTURE_2D, object);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Has to be set before the upload, since it is the upload of level 0 that makes GL
        // generate the others.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.rgba.data());
        TextureImage level = image;
        // Level 0 is the upload itself, so comparison starts at 1; 256 x 256 gives eight levels.
        for (GLint l = 1; level.width > 1 || level.height > 1; ++l) {
            level = NextMipmapLevel(level);
            std::vector<std::uint8_t> renderers(level.rgba.size());
            gl.glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_UNSIGNED_BYTE, renderers.data());
            ASSERT_EQ(level.rgba, renderers) << "level " << l;
        }
    }
}

} // namespace
