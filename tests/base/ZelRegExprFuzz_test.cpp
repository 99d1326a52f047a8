// Bounded random inputs through the same body as the libFuzzer target.
#include <gtest/gtest.h>

#include <random>

#include "../../fuzz/RegexFuzzBody.h"

// Feeds 6000 generated byte strings to RegexFuzzOne and expects true for each; the fixed seed
// repeats the same inputs on each run.
TEST(ZelRegExprFuzz, RandomPatternsEndCleanly) {
  std::mt19937 rng(7);
  static const char kAlpha[] = "ab()[]|*+?{}^$.\\-,0129dDwWsSbBxAZ#?:i \n\r\xC3\xA4";
  for (int i = 0; i < 6000; ++i) {
    std::string in(1, char(rng() & 0xFF));
    const int n = int(rng() % 24);
    // The subtraction keeps the literal's closing NUL out of the draw.
    for (int k = 0; k < n; ++k) in += kAlpha[rng() % (sizeof(kAlpha) - 1)];
    if (rng() % 2) {
      in += '\0';
      const int m = int(rng() % 20);
      for (int k = 0; k < m; ++k) in += "ab \r\n1\xC3\xA4"[rng() % 8];
    }
    EXPECT_TRUE(RegexFuzzOne(reinterpret_cast<const uint8_t*>(in.data()), in.size()))
        << "input #" << i << " (" << in.size() << " bytes)";
  }
}
