// The sheet as one image: each cell of the layout drawn off-screen with its
// frame, put in its place in the grid, and labelled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "import/imported_scene.h"
#include "preview/frame_posing.h"
#include "preview/material_textures.h"
#include "preview/sheet_camera.h"
#include "preview/sheet_image.h"
#include "preview/sheet_layout.h"

class OffscreenContext;

// Rows first to first + count - 1 of the sheet are finished; called in
// their order, every row once.
using SheetRowsDone = std::function<void(int first, int count)>;

// Draws with context, whose size is a cell's. frames: one per cell of
// layout, in its order. Places no cell takes are dark grey. Adds a warning
// per texture the renderer cannot take. rowsDone, when given, hears of
// each row of cells once it is drawn; the sheet's size is fixed before.
void RenderSheet(OffscreenContext& context, const SheetLayout& layout, const std::vector<PosedFrame>& frames,
                 const ImportedScene& scene, const MaterialTextures& textures, const SheetCamera& camera,
                 SheetImage& sheet, std::vector<std::string>* warnings, const SheetRowsDone& rowsDone = nullptr);
