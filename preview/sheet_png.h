// The sheet as a PNG file, written by stb's PNG writer with zlib's deflate
// at its fastest level: stb's own deflate would take longer than drawing the
// sheet.
#pragma once

#include <cstdint>
#include <vector>

#include "preview/sheet_image.h"

// The PNG file's bytes; empty when the sheet cannot be encoded.
std::vector<std::uint8_t> EncodeSheetPng(const SheetImage& sheet);
