// One frame of the file drawn with plain OpenGL into the current context:
// each mesh with its material (ambient and diffuse colours, transparency,
// diffuse texture) under one directional light and ambient light, over a
// ground grid, with the joints as thin lines over everything.
#pragma once

#include <string>
#include <vector>

#include "import/imported_scene.h"
#include "preview/gl_api.h"
#include "preview/frame_posing.h"
#include "preview/material_textures.h"
#include "preview/sheet_camera.h"

// All draw through gl into the current context.

// The textures as OpenGL objects of the current context, per material: the
// object's name, or 0 for the material's colour alone. A texture larger than
// the renderer takes is left out with a warning. The objects live as long as
// the context.
std::vector<unsigned> UploadTextures(const GlApi& gl, const MaterialTextures& textures,
                                     std::vector<std::string>* warnings);

// Clears the viewport (the whole context) and draws frame as the camera sees
// it.
void DrawFrame(const GlApi& gl, const PosedFrame& frame, const ImportedScene& scene,
               const std::vector<unsigned>& textureOfMaterial, const SheetCamera& camera);
