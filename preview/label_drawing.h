// A cell's label: one line of text in stb's bitmap font, white over a dark
// band along the top of the cell, drawn straight into the sheet's pixels
// (the font is built of axis-aligned quads).
#pragma once

#include <string>

#include "preview/sheet_image.h"

// Draws text (ASCII; other bytes show as '?') into the cell of width x height
// pixels whose top left corner is (left, top) in the sheet: larger on large
// cells, smaller when it would not fit, cut at the cell's edge when it still
// does not.
void DrawLabel(const std::string& text, int left, int top, int width, int height, SheetImage& sheet);

// The height of the band a label of a cell of this height covers at most:
// the part of the cell that the picture below should leave clear.
int LabelBandHeight(int height);
