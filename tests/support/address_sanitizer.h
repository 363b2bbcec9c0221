// MS3D_ADDRESS_SANITIZER is defined, and kAddressSanitizer true, when
// AddressSanitizer instruments the build: gcc says so with
// __SANITIZE_ADDRESS__, clang with __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MS3D_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MS3D_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(MS3D_ADDRESS_SANITIZER)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
