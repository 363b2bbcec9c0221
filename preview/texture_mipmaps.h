// A texture's smaller levels made here rather than by the renderer: Mesa's
// off-screen renderer makes them by drawing, with shaders it first compiles,
// which costs a small model's preview several times its conversion. For
// sides that halve evenly down to 1 (powers of two) each texel is what the
// renderer's own levels hold, bit for bit: the mean of the 2 x 2 texels
// under it, the two pairs across each rounded half up, then their mean
// rounded half up.
#pragma once

#include "preview/material_textures.h"

// Whether the levels of a texture of these sides are made here: both sides
// powers of two.
bool MipmapsMadeHere(int width, int height);

// The next smaller level of image (each side halved, down to 1).
TextureImage NextMipmapLevel(const TextureImage& image);
