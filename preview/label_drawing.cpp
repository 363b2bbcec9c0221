#include "preview/label_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <stb_easy_font.h>

namespace {

// stb's font is about 7 pixels tall (12 a line); it is drawn larger on large
// cells, up to one font pixel per 120 pixels of cell height and at most
// three.
const int kCellHeightPerScale = 120;
const int kLargestScale = 3;
const float kMargin = 3;
const std::uint8_t kBand[3] = {38, 40, 44};
const float kBandOpacity = 0.6f;

// stb's vertices: x, y, z, then four bytes of colour; four make a quad.
struct FontVertex {
    float x, y, z;
    unsigned char rgba[4];
};

std::vector<char> Printable(const std::string& text) {
    std::vector<char> printable;
    for (char c : text)
        printable.push_back(c >= 32 && c < 127 ? c : '?');
    printable.push_back('\0');
    return printable;
}

// Pixel rows or columns whose centres lie in [from, to), cut to [low, high).
void Span(float from, float to, int low, int high, int* first, int* end) {
    *first = std::max(low, static_cast<int>(std::ceil(from - 0.5f)));
    *end = std::min(high, static_cast<int>(std::ceil(to - 0.5f)));
}

int LargestScale(int height) { return std::max(1, std::min(kLargestScale, height / kCellHeightPerScale)); }

// The band's height for text of one line drawn at scale.
float BandHeight(const char* line, float scale) {
    return (stb_easy_font_height(const_cast<char*>(line)) - 4) * scale + 2 * kMargin;
}

} // namespace

int LabelBandHeight(int height) { return static_cast<int>(std::ceil(BandHeight("X", float(LargestScale(height))))); }

void DrawLabel(const std::string& text, int left, int top, int width, int height, SheetImage& sheet) {
    std::vector<char> line = Printable(text);
    // As large as the height allows, shrunk to fit the width, never below
    // the font's own size.
    const float fits = (width - 2 * kMargin) / std::max(1, stb_easy_font_width(line.data()));
    const float scale = std::max(1.0f, std::min(float(LargestScale(height)), fits));
    std::vector<FontVertex> quads(line.size() * 80);
    const int bufferSize = static_cast<int>(quads.size() * sizeof(FontVertex));
    const int count = stb_easy_font_print(0, 0, line.data(), nullptr, quads.data(), bufferSize);

    const int right = std::min(left + width, sheet.width), bottom = std::min(top + height, sheet.height);
    int y0, y1, x0, x1;
    Span(float(top), top + BandHeight(line.data(), scale), top, bottom, &y0, &y1);
    for (int y = y0; y < y1; ++y) {
        for (int x = left; x < right; ++x) {
            std::uint8_t* p = &sheet.rgb[(std::size_t(y) * std::size_t(sheet.width) + std::size_t(x)) * 3];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::lround(p[c] + (kBand[c] - p[c]) * kBandOpacity));
        }
    }
    for (int q = 0; q < count; ++q) {
        const FontVertex& a = quads[std::size_t(q) * 4];     // top left
        const FontVertex& b = quads[std::size_t(q) * 4 + 2]; // bottom right
        Span(left + kMargin + a.x * scale, left + kMargin + b.x * scale, left, right, &x0, &x1);
        Span(top + kMargin + a.y * scale, top + kMargin + b.y * scale, top, bottom, &y0, &y1);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                std::fill_n(&sheet.rgb[(std::size_t(y) * std::size_t(sheet.width) + std::size_t(x)) * 3], 3, 255);
        }
    }
}
