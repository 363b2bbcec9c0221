// The sheet as a PNG file, written by stb's PNG writer with zlib's deflate
// at its fastest level: stb's own deflate would take longer than drawing the
// sheet.
#pragma once

#include <cstdint>
#include <vector>

#include "preview/sheet_image.h"

// The PNG file's bytes; empty when the sheet cannot be encoded.
std::vector<std::uint8_t> EncodeSheetPng(const SheetImage& sheet);

// The same bytes as EncodeSheetPng, encoded band by band as the sheet's
// rows are finished, so that encoding one band can go on beside drawing the
// next: each row is filtered against the one above and fed to one zlib
// stream, whose output does not depend on how its input is split.
class SheetPngStream {
public:
    SheetPngStream();
    ~SheetPngStream();
    SheetPngStream(const SheetPngStream&) = delete;
    SheetPngStream& operator=(const SheetPngStream&) = delete;

    // Rows first to first + count - 1 of sheet, each row above them given
    // before; sheet's size fixed from the first call on.
    void AddRows(const SheetImage& sheet, int first, int count);
    // The file's bytes once every row is given; empty on failure.
    std::vector<std::uint8_t> Finish(const SheetImage& sheet);

private:
    struct State;
    State* state;
};
