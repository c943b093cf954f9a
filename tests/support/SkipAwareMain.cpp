// main() of every test program. GoogleTest ends with 0 when the tests that
// ran passed, skipped ones included, and CTest would count that as a pass.
// Here a run with skips and no failure ends with kSkippedExit, which CTest
// reports as skipped (SKIP_RETURN_CODE). An output pattern would not do: it
// marks the program skipped even when another of its tests failed.
#include <gtest/gtest.h>

namespace {
constexpr int kSkippedExit = 77;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return kSkippedExit;
  return result;
}
