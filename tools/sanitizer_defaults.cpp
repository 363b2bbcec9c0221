// The program's own LeakSanitizer suppressions, which the sanitizer build
// asks for by this name when the program starts (the test program has its
// own, tests/support/leak_suppressions.cpp). Linked into the program alone.
// gcc says AddressSanitizer instruments the build with __SANITIZE_ADDRESS__,
// clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define MS3D_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MS3D_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(MS3D_ADDRESS_SANITIZER)
// Mesa's off-screen renderer, which draws the preview, keeps each kind of
// framebuffer it has made, and its screen, for the rest of the process, to
// reuse for later contexts, and never frees them.
// (The sanitizer's runtime asks for these reserved names.)
extern "C" const char* __lsan_default_suppressions() { // NOLINT(bugprone-reserved-identifier)
    return "leak:libOSMesa.so\n";
}
// Said once here, not in a table on every run's standard error.
extern "C" const char* __lsan_default_options() { // NOLINT(bugprone-reserved-identifier)
    return "print_suppressions=0";
}
#endif
