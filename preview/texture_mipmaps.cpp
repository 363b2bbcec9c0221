/*
 * Averages an RGBA image down to its next level, channel by channel. Feeding NextMipmapLevel its
 * own result gives the chain: 4 x 1, 2 x 1, 1 x 1. A 1 x 1 image gives 1 x 1 again, so the caller
 * has to stop there.
 */
#include "preview/texture_mipmaps.h"

#include <cstddef>

namespace {

// 8 & 7 is 0, but 6 & 5 is 4. Zero would pass the bit test, hence n > 0.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

unsigned HalfUp(unsigned a, unsigned b) { return (a + b + 1) >> 1; }

} // namespace

bool MipmapsMadeHere(int width, int height) { return PowerOfTwo(width) && PowerOfTwo(height); }

TextureImage NextMipmapLevel(const TextureImage& image) {
    TextureImage next;
    next.name = image.name;
    next.width = image.width > 1 ? image.width / 2 : 1;
    next.height = image.height > 1 ? image.height / 2 : 1;
    next.rgba.resize(std::size_t(next.width) * std::size_t(next.height) * 4);
    const std::size_t w = std::size_t(image.width);
    auto at = [&](std::size_t x, std::size_t y, std::size_t k) { return unsigned{image.rgba[(y * w + x) * 4 + k]}; };
    for (std::size_t y = 0; y < std::size_t(next.height); ++y) {
        // A side of 1 stays: both texels of a pair are the same one.
        const std::size_t y0 = image.height > 1 ? 2 * y : 0, y1 = image.height > 1 ? 2 * y + 1 : 0;
        for (std::size_t x = 0; x < std::size_t(next.width); ++x) {
            const std::size_t x0 = image.width > 1 ? 2 * x : 0, x1 = image.width > 1 ? 2 * x + 1 : 0;
            for (std::size_t k = 0; k < 4; ++k)
                next.rgba[(y * std::size_t(next.width) + x) * 4 + k] = static_cast<std::uint8_t>(
                    HalfUp(HalfUp(at(x0, y0, k), at(x1, y0, k)), HalfUp(at(x0, y1, k), at(x1, y1, k))));
        }
    }
    return next;
}
