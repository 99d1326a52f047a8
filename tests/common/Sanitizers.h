// What a build with the address sanitizer (cmake -DLEXAVO_SANITIZE=ON) changes for the
// tests. The sanitizer reserves terabytes of address space for its shadow memory, so that
// no limit on the address space (RLIMIT_AS, "ulimit -v") leaves it room to start; and it
// keeps freed memory aside for a while (its quarantine) and pads every block, so that what
// the process takes is no measure of what the program needs. The tests that bound memory
// keep their bounds for the build without it, where they are measured:
//
//   if (!kAddressSanitizer) {
//     EXPECT_LE(Growth, 4 << 20);
//   }
//   SKIP_UNDER_ADDRESS_SANITIZER();   // a test that runs under a limit of its address space
#pragma once

#include <gtest/gtest.h>

#if defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
#define LEXAVO_TESTS_ASAN 1
#endif
#endif
#if defined(LEXAVO_TESTS_ASAN) || defined(__SANITIZE_ADDRESS__)  // clang, GCC
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Ends a test that runs under a limit of its address space, in a build with the address
// sanitizer, saying why.
#define SKIP_UNDER_ADDRESS_SANITIZER()                                                                          \
  do {                                                                                                          \
    if (kAddressSanitizer)                                                                                      \
      GTEST_SKIP() << "a limit on the address space leaves the address sanitizer no room for its shadow memory; " \
                      "the build without it runs this test";                                                    \
  } while (0)
