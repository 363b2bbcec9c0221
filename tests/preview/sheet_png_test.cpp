// The sheet's PNG encoded band by band against stb's writer over the whole
// sheet: the same bytes however the rows come.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "preview/sheet_png.h"

namespace {

// Flat fields with noisy patches, as a sheet's cells are.
SheetImage Sheet(int width, int height) {
    SheetImage sheet;
    sheet.width = width;
    sheet.height = height;
    std::mt19937 random(34);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool noisy = (x / 17 + y / 13) % 3 == 0;
            for (int k = 0; k < 3; ++k)
                sheet.rgb.push_back(noisy ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(60 + k));
        }
    }
    return sheet;
}

TEST(SheetPngStream, BandByBandGivesStbsBytes) {
    const SheetImage sheet = Sheet(640, 480);
    const std::vector<std::uint8_t> whole = EncodeSheetPng(sheet);
    ASSERT_FALSE(whole.empty());
    const std::vector<std::vector<int>> bandings = {{480}, {240, 240}, {1, 100, 379}, {7, 7, 7, 459}};
    for (const std::vector<int>& bands : bandings) {
        SCOPED_TRACE(std::to_string(bands.size()) + " bands");
        SheetPngStream stream;
        int first = 0;
        for (int count : bands) {
            stream.AddRows(sheet, first, count);
            first += count;
        }
        EXPECT_EQ(stream.Finish(sheet), whole);
    }
}

TEST(SheetPngStream, NothingGivenIsNoFile) {
    SheetPngStream stream;
    EXPECT_TRUE(stream.Finish(SheetImage{}).empty());
}

} // namespace
