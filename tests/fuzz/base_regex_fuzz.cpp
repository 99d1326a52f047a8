// libFuzzer target: compile and run arbitrary patterns on arbitrary subjects.
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DLEXAVO_FUZZ=ON -DLEXAVO_BUILD_TESTS=OFF -DLEXAVO_BUILD_BENCH=OFF
//   ninja -C build-fuzz base_regex_fuzz && ./build-fuzz/base_regex_fuzz -max_total_time=300
#include "RegexFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (!RegexFuzzOne(Data, Size)) __builtin_trap();
  return 0;
}
