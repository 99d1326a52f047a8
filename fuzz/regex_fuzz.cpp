// Regular-expression engines and operations: arbitrary patterns on arbitrary
// subjects (first byte: modifiers and options; then pattern, NUL, subject).
#include "RegexFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (!RegexFuzzOne(Data, Size)) __builtin_trap();
  return 0;
}
