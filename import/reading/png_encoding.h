// PNG files from 8-bit RGBA pixels, through stb's image writer.
#pragma once

#include <cstdint>
#include <vector>

// The PNG file of an image of width x height pixels, rows top first, four
// bytes per pixel (red, green, blue, alpha). Empty when stb cannot encode it.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
