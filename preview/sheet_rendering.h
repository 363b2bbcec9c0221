// The sheet as one image: each cell of the layout drawn off-screen with its
// frame, put in its place in the grid, and labelled.
#pragma once

#include <string>
#include <vector>

#include "import/imported_scene.h"
#include "preview/frame_posing.h"
#include "preview/material_textures.h"
#include "preview/sheet_camera.h"
#include "preview/sheet_image.h"
#include "preview/sheet_layout.h"

class OffscreenContext;

// Draws with context, whose size is a cell's. frames: one per cell of
// layout, in its order. Places no cell takes are dark grey. Adds a warning
// per texture the renderer cannot take.
void RenderSheet(OffscreenContext& context, const SheetLayout& layout, const std::vector<PosedFrame>& frames,
                 const ImportedScene& scene, const MaterialTextures& textures, const SheetCamera& camera,
                 SheetImage& sheet, std::vector<std::string>* warnings);
