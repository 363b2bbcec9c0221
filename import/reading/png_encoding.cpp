/*
 * Turns pixels into a PNG in memory, collecting the bytes stb's writer hands to a callback.
 */
#include "import/reading/png_encoding.h"

#include <stb_image_write.h>

namespace {

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png;
    // Sizes are multiplied as size_t to avoid int overflow; 2 x 3 pixels need exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        return png;
    if (!stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), width * 4))
        png.clear();
    return png;
}
