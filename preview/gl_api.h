// The OpenGL and OSMesa functions the preview calls, looked up in Mesa's
// off-screen library when the first preview is drawn. The library brings
// LLVM with it, whose loading alone costs more than a conversion, so the
// program does not link it: only runs that draw a preview load it.
#pragma once

#include <string>

#include <GL/osmesa.h>

// Every function the preview (and its tests) calls, by its own name. (clang-format does
// not settle on one layout for this list.)
// clang-format off
#define MS3D_GL_FUNCTIONS(X)                                                                                           \
    X(OSMesaCreateContextExt) X(OSMesaMakeCurrent) X(OSMesaDestroyContext) X(OSMesaPixelStore) X(OSMesaGetIntegerv)   \
    X(glBegin) X(glBindTexture) X(glBlendFunc) X(glClear) X(glClearColor) X(glColor4fv) X(glDeleteTextures)          \
    X(glDepthMask) X(glDisable) X(glDisableClientState) X(glDrawArrays) X(glDrawElements) X(glEnable)                \
    X(glEnableClientState) X(glEnd) X(glFinish) X(glGenTextures) X(glGetIntegerv) X(glGetTexImage) X(glLightModelfv) \
    X(glLightModeli) X(glLightfv) X(glLoadIdentity) X(glLoadMatrixd) X(glMaterialfv) X(glMatrixMode)                 \
    X(glNormalPointer) X(glPixelStorei) X(glPointSize) X(glTexCoordPointer) X(glTexEnvi) X(glTexImage2D)            \
    X(glTexParameteri) X(glVertex3d) X(glVertexPointer)
// clang-format on

struct GlApi {
// A member's name cannot stand in parentheses.
#define MS3D_GL_MEMBER(name) decltype(&::name) name = nullptr; // NOLINT(bugprone-macro-parentheses)
    MS3D_GL_FUNCTIONS(MS3D_GL_MEMBER)
#undef MS3D_GL_MEMBER
};

// The functions, loaded on the first call and kept for the rest of the
// process (the library is never unloaded: its renderer threads outlive
// its contexts). Null, with the reason in *error, when the library or one
// of the functions is missing.
const GlApi* LoadGlApi(std::string* error);
