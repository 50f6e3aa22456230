#pragma once

// Which sanitizer this test was compiled with, for the few tests a
// sanitizer's runtime cannot take part in (an address-space limit, a count
// of threads). Clang tells with __has_feature, GCC with __SANITIZE_*__.
//   VELORN_TEST_ASAN            the address sanitizer
//   VELORN_TEST_TSAN            the thread sanitizer
//   VELORN_TEST_SANITIZER_SHADOW either: the runtime reserves terabytes of
//                               address space at start, so no child under
//                               RLIMIT_AS can start

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELORN_TEST_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define VELORN_TEST_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELORN_TEST_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VELORN_TEST_TSAN 1
#endif
#if defined(VELORN_TEST_ASAN) || defined(VELORN_TEST_TSAN)
#define VELORN_TEST_SANITIZER_SHADOW 1
#endif

namespace velorn::testing {
#ifdef VELORN_TEST_ASAN
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#ifdef VELORN_TEST_TSAN
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
}  // namespace velorn::testing
