// The detection in sanitizers.h against what the build asked for: a
// compiler that stopped telling would otherwise switch off, unseen, the
// skips that keep the sanitizer build green, or keep them in a plain build.
#include "sanitizers.h"

#include <gtest/gtest.h>

namespace {

TEST(Sanitizers, DetectedAsTheBuildAskedFor) {
  EXPECT_EQ(velorn::testing::kAddressSanitizer, VELORN_BUILT_WITH_ASAN != 0);
  EXPECT_EQ(velorn::testing::kThreadSanitizer, VELORN_BUILT_WITH_TSAN != 0);
#ifdef VELORN_TEST_SANITIZER_SHADOW
  EXPECT_TRUE(velorn::testing::kAddressSanitizer || velorn::testing::kThreadSanitizer);
#else
  EXPECT_FALSE(velorn::testing::kAddressSanitizer || velorn::testing::kThreadSanitizer);
#endif
}

}  // namespace
