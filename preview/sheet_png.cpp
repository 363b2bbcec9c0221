#include "preview/sheet_png.h"

#include <cstdlib>
#include <cstring>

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

namespace {

void PutBig32(std::vector<std::uint8_t>& to, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        to.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk as the PNG format frames it: length, tag, data, CRC of tag and data.
void PutChunk(std::vector<std::uint8_t>& to, const char* tag, const std::uint8_t* data, std::size_t size) {
    PutBig32(to, static_cast<std::uint32_t>(size));
    const std::size_t start = to.size();
    to.insert(to.end(), tag, tag + 4);
    to.insert(to.end(), data, data + size);
    const uLong crc = crc32(0L, to.data() + start, static_cast<uInt>(to.size() - start));
    PutBig32(to, static_cast<std::uint32_t>(crc));
}

} // namespace

struct SheetPngStream::State {
    z_stream zlib{};
    bool started = false, failed = false;
    std::vector<std::uint8_t> compressed, line;

    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(1 << 16);

    // Feeds bytes in, keeping what deflate gives out; with Z_FINISH, to the
    // stream's end.
    void Deflate(const std::uint8_t* data, std::size_t size, int flush) {
        zlib.next_in = const_cast<Bytef*>(data); // NOLINT(cppcoreguidelines-pro-type-const-cast): zlib only reads it
        zlib.avail_in = static_cast<uInt>(size);
        for (;;) {
            zlib.next_out = out.data();
            zlib.avail_out = static_cast<uInt>(out.size());
            const int status = deflate(&zlib, flush);
            if (status == Z_STREAM_ERROR) {
                failed = true;
                return;
            }
            compressed.insert(compressed.end(), out.data(), out.data() + (out.size() - zlib.avail_out));
            if (flush == Z_FINISH ? status == Z_STREAM_END : zlib.avail_out != 0)
                return;
        }
    }
};

SheetPngStream::SheetPngStream() : state(new State) {}

SheetPngStream::~SheetPngStream() {
    if (state->started)
        deflateEnd(&state->zlib);
    delete state;
}

void SheetPngStream::AddRows(const SheetImage& sheet, int first, int count) {
    State& s = *state;
    if (s.failed || sheet.width <= 0 || sheet.height <= 0)
        return;
    if (!s.started) {
        // As compress2 at the same level sets the stream up.
        if (deflateInit(&s.zlib, Z_BEST_SPEED) != Z_OK) {
            s.failed = true;
            return;
        }
        s.started = true;
    }
    const std::size_t stride = std::size_t(sheet.width) * 3;
    s.line.resize(stride + 1);
    for (int y = first; y < first + count; ++y) {
        const std::uint8_t* row = &sheet.rgb[std::size_t(y) * stride];
        // Every row says "up"; the first has nothing above, so holds its
        // bytes as they are (as stb writes it).
        s.line[0] = 2;
        if (y == 0) {
            std::memcpy(&s.line[1], row, stride);
        } else {
            const std::uint8_t* above = row - stride;
            for (std::size_t i = 0; i < stride; ++i)
                s.line[i + 1] = static_cast<std::uint8_t>(row[i] - above[i]);
        }
        s.Deflate(s.line.data(), s.line.size(), Z_NO_FLUSH);
    }
}

std::vector<std::uint8_t> SheetPngStream::Finish(const SheetImage& sheet) {
    State& s = *state;
    std::vector<std::uint8_t> png;
    if (!s.started || s.failed)
        return png;
    s.Deflate(nullptr, 0, Z_FINISH);
    if (s.failed)
        return png;
    const std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    png.assign(signature, signature + 8);
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(sheet.width));
    PutBig32(header, static_cast<std::uint32_t>(sheet.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, adaptive filters, no interlace
    PutChunk(png, "IHDR", header.data(), header.size());
    PutChunk(png, "IDAT", s.compressed.data(), s.compressed.size());
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}
