// Raw pixels of an embedded texture written as a PNG.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <stb_image.h>

#include "import/reading/png_encoding.h"

// The eight pixels mix opaque, half-transparent and fully clear alpha, so lost or premultiplied
// alpha would change the decoded bytes. Asking stb_image for four channels keeps the comparison at
// 4 * 2 * 4 = 32 bytes whatever colour type the PNG uses.
TEST(PngEncoding, PngFromRawPixelsDecodesToThem) {
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0,  255, 0,  10, 20, 30, 40,
                                            1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11,  12, 13, 14, 15, 16};
    const std::vector<std::uint8_t> png = EncodePng(4, 2, rgba);
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + rgba.size()), rgba);
    stbi_image_free(pixels);
    // A 4 by 3 image needs 48 bytes but 32 are given, which yields an empty result.
    EXPECT_TRUE(EncodePng(4, 3, rgba).empty());
}
