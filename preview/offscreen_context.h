// An OpenGL context that draws into memory: Mesa's off-screen renderer, in
// software, with no window and no display, so that it works on a server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/gl_api.h"

class OffscreenContext {
public:
    // Loads the renderer (preview/gl_api.h) and makes a context with an RGBA
    // colour buffer of width x height pixels and a depth buffer current on
    // the calling thread (with later, only when MakeCurrent is called, on
    // the thread that draws: starting the renderer may then go on beside
    // other work). Error() says why when that failed.
    OffscreenContext(int width, int height, bool later = false);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Makes the context current on the calling thread, once, when it was
    // made with later.
    void MakeCurrent();

    const std::string& Error() const { return error; }
    // The functions to draw with; only when Error() is empty.
    const GlApi& Gl() const { return *gl; }
    int Width() const { return width; }
    int Height() const { return height; }

    // Waits for the drawing to end; then the pixels are four bytes each
    // (red, green, blue, alpha), rows top first.
    const std::vector<std::uint8_t>& FinishedPixels();

private:
    int width;
    int height;
    const GlApi* gl = nullptr;        // the process's, never freed
    OSMesaContext context = nullptr;  // ours: destroyed with this
    std::vector<std::uint8_t> pixels; // the colour buffer the context draws into
    std::string error;
};
