/*
 * Owns an OSMesa context together with the memory it draws into. Construction and MakeCurrent
 * leave the reason for a failure in error, and MakeCurrent does nothing once that is set, so a
 * caller can run both and then ask Error().
 */
#include "preview/offscreen_context.h"

OffscreenContext::OffscreenContext(int w, int h, bool later) : width(w), height(h) {
    gl = LoadGlApi(&error);
    if (!gl)
        return;
    // 24 bits of depth, no stencil, no accumulation buffer.
    context = gl->OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context) {
        error = "the off-screen renderer (OSMesa) cannot create a context";
        return;
    }
    if (!later)
        MakeCurrent();
}

void OffscreenContext::MakeCurrent() {
    if (!context || !error.empty())
        return;
    // Sized before it is bound, because Mesa keeps the pointer: resizing pixels later would leave
    // the context drawing into freed memory.
    pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    if (!gl->OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, width, height)) {
        error = "the off-screen renderer (OSMesa) cannot draw " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels";
        return;
    }
    GLint maxWidth = 0, maxHeight = 0;
    gl->OSMesaGetIntegerv(OSMESA_MAX_WIDTH, &maxWidth);
    gl->OSMesaGetIntegerv(OSMESA_MAX_HEIGHT, &maxHeight);
    if (width > maxWidth || height > maxHeight) {
        error = "the off-screen renderer (OSMesa) draws at most " + std::to_string(maxWidth) + " x " +
                std::to_string(maxHeight) + " pixels";
        return;
    }
    // Rows top first, as image files store them.
    gl->OSMesaPixelStore(OSMESA_Y_UP, 0);
}

OffscreenContext::~OffscreenContext() {
    if (context)
        gl->OSMesaDestroyContext(context);
}

const std::vector<std::uint8_t>& OffscreenContext::FinishedPixels() {
    // Acts on the calling thread's current context, so this belongs on the thread that ran
    // MakeCurrent.
    gl->glFinish();
    return pixels;
}
