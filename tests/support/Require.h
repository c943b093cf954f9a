// A test's precondition: an X display, a program of the build, a display
// that no other device shell holds. A developer's run without it skips the
// test and says why; scripts/test sets BYTROVE_REQUIRE_ALL=1, and there the
// same condition fails the test, so CI never passes having run nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

inline bool PreconditionsRequired() {
  const char* value = std::getenv("BYTROVE_REQUIRE_ALL");
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace testsupport

// Skips (developer) or fails (CI) the current test unless `condition`
// holds; use in SetUp or a test body.
#define BYTROVE_REQUIRE(condition, reason)                                            \
  do {                                                                                \
    if (!(condition)) {                                                               \
      if (::testsupport::PreconditionsRequired())                                     \
        GTEST_FAIL() << reason << " (a skip is a failure with BYTROVE_REQUIRE_ALL=1)"; \
      else                                                                            \
        GTEST_SKIP() << reason;                                                       \
    }                                                                                 \
  } while (0)
