/*
 * Draws a sheet cell by cell through one context the size of a single cell. Each frame is
 * rendered, copied to its place in the sheet and labelled there, and whenever a row of cells is
 * complete its pixel rows are reported to rowsDone.
 */
#include "preview/sheet_rendering.h"

#include <algorithm>

#include "preview/frame_drawing.h"
#include "preview/label_drawing.h"
#include "preview/offscreen_context.h"

namespace {

const std::uint8_t kEmpty[3] = {64, 64, 66};

// The cell's RGBA pixels into the sheet's RGB ones at the cell's place.
void CopyCell(const std::vector<std::uint8_t>& rgba, int cellWidth, int cellHeight, int left, int top,
              SheetImage& sheet) {
    // Both images have their rows top first, so nothing is flipped; alpha is dropped.
    for (int y = 0; y < cellHeight; ++y) {
        const std::uint8_t* from = &rgba[std::size_t(y) * std::size_t(cellWidth) * 4];
        std::uint8_t* to = &sheet.rgb[((std::size_t(top) + y) * std::size_t(sheet.width) + std::size_t(left)) * 3];
        for (int x = 0; x < cellWidth; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

} // namespace

void RenderSheet(OffscreenContext& context, const SheetLayout& layout, const std::vector<PosedFrame>& frames,
                 const ImportedScene& scene, const MaterialTextures& textures, const SheetCamera& camera,
                 SheetImage& sheet, std::vector<std::string>* warnings, const SheetRowsDone& rowsDone) {
    const int cellWidth = context.Width(), cellHeight = context.Height();
    const GlApi& gl = context.Gl();
    const std::vector<unsigned> textureOfMaterial = UploadTextures(gl, textures, warnings);

    sheet.width = layout.columns * cellWidth;
    sheet.height = layout.rows * cellHeight;
    sheet.rgb.resize(std::size_t(sheet.width) * std::size_t(sheet.height) * 3);
    for (std::size_t i = 0; i < sheet.rgb.size(); i += 3)
        std::copy(kEmpty, kEmpty + 3, &sheet.rgb[i]);
    int given = 0; // rows of the sheet handed to rowsDone
    for (std::size_t i = 0; i < layout.cells.size(); ++i) {
        const int left = layout.cells[i].column * cellWidth, top = layout.cells[i].row * cellHeight;
        DrawFrame(gl, frames[i], scene, textureOfMaterial, camera);
        // The context's buffer is drawn over by the next cell, so it is copied out now, and before
        // the label, which the copy would otherwise cover.
        CopyCell(context.FinishedPixels(), cellWidth, cellHeight, left, top, sheet);
        DrawLabel(layout.cells[i].label, left, top, cellWidth, cellHeight, sheet);
        // Relies on the cells being sorted by row: a row ends where the next cell's row differs,
        // or at the last cell.
        const bool rowEnds = i + 1 == layout.cells.size() || layout.cells[i + 1].row != layout.cells[i].row;
        if (rowsDone && rowEnds) {
            // Counted from given, not from top, so the bands leave no gap. With cells 240 high,
            // two rows give (0, 240) and (240, 240).
            const int end = std::min(top + cellHeight, sheet.height);
            rowsDone(given, end - given);
            given = end;
        }
    }
    if (rowsDone && given < sheet.height)
        rowsDone(given, sheet.height - given);
}
