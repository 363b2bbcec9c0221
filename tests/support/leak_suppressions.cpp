// LeakSanitizer's suppressions for the test program, which it asks for by
// this name: leaks of libraries that LeakSanitizer would blame on the test
// that happened to use them.
#include "support/address_sanitizer.h"

#if defined(MS3D_ADDRESS_SANITIZER)
// - assimp's MilkShape importer leaks a few bytes of its own on some files;
// - Mesa's off-screen renderer keeps each kind of framebuffer it has made,
//   and its screen, for the rest of the process, to reuse for later
//   contexts, and never frees them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\nleak:libOSMesa.so\n"; }
#endif
