// Detects short texts in UTF-16 without a byte-order mark and without a zero byte, ROUNDS
// times each (default 20000), as the text-file benchmark does, and prints "cpu_s SECONDS",
// "texts N" and "utf16 N" (of one round, the texts read as UTF-16 of their byte order): the
// cost against the libraries it is built with, so that the benchmark holds another version's
// cost beside ours (base_textfiles_bench, LEXAVO_TEXTFILES_EARLIER_PROBE). The build makes it
// with the benchmarks; against another version's libraries, e.g. from that version's source
// folder:
//
//   g++ -std=c++20 -O2 -g -o textfiles_detect_probe BENCH/peers/textfiles_detect_probe.cpp
//       -IBENCH -Isrc/base -Isrc/platform -Isrc BUILD/libbase.a BUILD/libplatform.a -lpthread
//
// (one command; BENCH: this folder's parent; BUILD: the version's build folder.)
#include <cstdio>
#include <cstdlib>

#include "BenchShortTexts.h"

int main(int argc, char** argv) {
  const TShortTextsRun run = DetectShortTexts(argc > 1 ? std::atoi(argv[1]) : 20000);
  std::printf("cpu_s %.6f\ntexts %lld\nutf16 %lld\n", run.CpuSeconds, static_cast<long long>(run.Texts),
              static_cast<long long>(run.Utf16));
  return 0;
}
