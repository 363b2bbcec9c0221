#include "preview/sheet_png.h"

#include <cstdlib>

#include <zlib.h>

namespace {

// stb's hook for its deflate: a malloc'ed zlib stream that stb frees, or
// null. stb's quality (its own search depth) does not apply to zlib.
unsigned char* ZlibCompress(unsigned char* data, int size, int* compressedSize, int /*quality*/) {
    uLongf bound = compressBound(static_cast<uLong>(size));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (out && compress2(out, &bound, data, static_cast<uLong>(size), Z_BEST_SPEED) != Z_OK) {
        std::free(out);
        out = nullptr;
    }
    *compressedSize = static_cast<int>(bound);
    return out;
}

} // namespace

// stb's writer compiled here, private to this file, with zlib's deflate.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS ZlibCompress
#include <stb_image_write.h>

std::vector<std::uint8_t> EncodeSheetPng(const SheetImage& sheet) {
    // Each row as the difference from the row above: the sheet's flat
    // backgrounds then deflate as well as with the best filter per row,
    // which stb would spend five passes on.
    stbi_write_force_png_filter = 2;
    std::vector<std::uint8_t> png;
    if (sheet.width <= 0 || sheet.height <= 0 ||
        sheet.rgb.size() != std::size_t(sheet.width) * std::size_t(sheet.height) * 3)
        return png;
    int size = 0;
    unsigned char* bytes =
        stbi_write_png_to_mem(sheet.rgb.data(), sheet.width * 3, sheet.width, sheet.height, 3, &size);
    if (bytes)
        png.assign(bytes, bytes + size);
    std::free(bytes); // stb's, from malloc
    return png;
}
