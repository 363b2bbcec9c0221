// The picture a sheet is drawn into: plain RGB pixels.
#pragma once

#include <cstdint>
#include <vector>

struct SheetImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // three bytes a pixel (red, green, blue), rows top first
};
