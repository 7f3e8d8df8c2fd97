#pragma once

// MEREL_ASAN is defined where the build runs under AddressSanitizer: g++
// says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define MEREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEREL_ASAN 1
#endif
#endif
