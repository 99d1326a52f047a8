// What one file may cost a reader: one second of CPU per megabyte of the file and twenty
// times its size in memory, each beyond a small fixed allowance. A structure-aware fuzz
// target measures the read of each input it packs and stops (abort, so that the fuzzer
// keeps the input) when the read went beyond that: a small file that inflates into a
// large tree, or a walk that grows faster than the file.
//
//   fuzzbudget::TFileBudget Budget(File.size());
//   Reader.ReadFromFile(Path);
//   Budget.Check("DOCX core.xml");
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzbudget {

// Memory beyond 20 times the file a read may take, and CPU beyond one second per megabyte.
constexpr size_t MemoryAllowance = size_t(16) << 20;
constexpr double CpuAllowanceSeconds = 1.0;

// Bytes allocated and not yet freed, and the most of them since ResetPeak. Counted in
// every build: through the sanitizers' allocator hooks, or by this program's own operator
// new (a plain build, where memory that C code takes with malloc goes uncounted).
int64_t LiveBytes();
int64_t PeakBytes();
void ResetPeak();

// CPU seconds this thread has used.
double ThreadCpuSeconds();

// How much slower this build runs than a plain optimised one (the sanitizers' checks).
double Slowdown();

class TFileBudget {
 public:
  // MoreMemory and MoreCpuSeconds: what the read may take beyond the file's budget because
  // the file yields it (the cells and texts of a sheet's table).
  explicit TFileBudget(size_t FileSize, size_t MoreMemory = 0, double MoreCpuSeconds = 0);
  // Reports what the read took against the budget and aborts when it went beyond.
  void Check(const char* What) const;

 private:
  size_t FFileSize, FMoreMemory;
  double FMoreCpuSeconds;
  int64_t FLiveAtStart;
  double FCpuAtStart;
};

}  // namespace fuzzbudget
