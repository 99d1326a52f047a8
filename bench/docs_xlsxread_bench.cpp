// The XLSX reader on 10^6 cells (the counter's table as the program exports it: an inline
// string, a number and a percentage per row) against openpyxl's read-only mode on the same
// file (run as a subprocess, its own reading time reported). Also a 1,048,576 x 1 sheet
// (the most rows a sheet holds), the shape whose reading time once grew with the square of
// the rows. Beside the time, the peak memory of each reader: ours loads the file in a
// process of its own (this program started again), openpyxl's is its own process; both
// report their peak resident size ("peak_MB") and how much it grew over the process as it
// was before reading ("grew_MB").
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PlatformFiles.h"
#include "RunCommand.h"
#include "ZelDocXLSXMinimal.h"

namespace {

constexpr int kRows = 333334;     // about 10^6 cells of three columns
constexpr int kTallRows = 1048576;

std::string WorkFolder() {
  static TPrivateTempFolder F(GetTempFolder() + "lexavo-xlsxread-bench");
  return F.Path();
}

std::string Python() {
  if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
  return "python3";
}

// The file of the given shape, written once by our own writer.
const std::string& SheetFile(bool Tall) {
  static std::string Files[2];
  std::string& F = Files[Tall ? 1 : 0];
  if (!F.empty()) return F;
  TStrArray2D T;
  char Pct[32];
  for (int I = 0; I < (Tall ? kTallRows : kRows); ++I) {
    if (Tall) {
      T.push_back({std::to_string(I)});
      continue;
    }
    std::snprintf(Pct, sizeof Pct, "%d,%02d%%", I % 100, I % 37);
    T.push_back({"item" + std::to_string(I), std::to_string((static_cast<int64_t>(I) * 7919) % 100000), Pct});
  }
  TDocXLSXMinimal D;
  D.SetData(std::move(T));
  D.DynamicCellFormat = true;
  if (!Tall) {
    D.ColumnSpecifications()->Add(csDataStr, csWidthDefault, 0, csAlignDefault);
    D.ColumnSpecifications()->Add(csDataNumber, csWidthDefault, 0, csAlignDefault);
    D.ColumnSpecifications()->Add(csDataPercentage, csWidthDefault, 0, csAlignDefault);
  }
  F = WorkFolder() + (Tall ? "tall.xlsx" : "counter.xlsx");
  if (!D.SaveToFile(F)) F.clear();
  return F;
}

int64_t Cells(bool Tall) { return Tall ? kTallRows : static_cast<int64_t>(kRows) * 3; }

void BM_DocXLSX_Load(benchmark::State& State) {
  const bool Tall = State.range(0) == 1;
  const std::string& F = SheetFile(Tall);
  if (F.empty()) return State.SkipWithError("could not write the sheet");
  for (auto _ : State) {
    TDocXLSXMinimal D;
    if (!D.LoadFromFile(F)) State.SkipWithError(("load failed: " + D.ErrorText).c_str());
    benchmark::DoNotOptimize(D.GetData().data());
  }
  State.SetItemsProcessed(State.iterations() * Cells(Tall));
  State.SetLabel(Tall ? "1048576 x 1" : "333334 x 3");
}
BENCHMARK(BM_DocXLSX_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peak resident size (VmHWM) of this process, in kilobytes.
long PeakResidentKB() {
  std::FILE* F = std::fopen("/proc/self/status", "r");
  if (!F) return -1;
  char Line[256];
  long Kb = -1;
  while (std::fgets(Line, sizeof Line, F))
    if (std::sscanf(Line, "VmHWM: %ld kB", &Kb) == 1) break;
  std::fclose(F);
  return Kb;
}

// Run as "--peak-of-load FILE": loads the file and prints the peak resident size before
// and after, in kilobytes, and the cells read.
int PeakOfLoad(const char* File) {
  const long Before = PeakResidentKB();
  TDocXLSXMinimal D;
  if (!D.LoadFromFile(File)) return 1;
  const long After = PeakResidentKB();
  int64_t Cells = 0;
  for (const auto& R : D.GetData())
    for (const auto& C : R) Cells += !C.empty();
  std::printf("%ld %ld %lld\n", After, Before, static_cast<long long>(Cells));
  return 0;
}

void BM_DocXLSX_LoadPeakMemory(benchmark::State& State) {
  const bool Tall = State.range(0) == 1;
  const std::string& F = SheetFile(Tall);
  if (F.empty()) return State.SkipWithError("could not write the sheet");
  for (auto _ : State) {
    std::string Out;
    const auto T0 = std::chrono::steady_clock::now();
    if (RunCommand("/proc/" + std::to_string(::getpid()) + "/exe --peak-of-load " + F, &Out) != 0) {
      State.SkipWithError("load failed");
      return;
    }
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count());
    long After = 0, Before = 0;
    long long N = 0;
    std::sscanf(Out.c_str(), "%ld %ld %lld", &After, &Before, &N);
    State.counters["peak_MB"] = After / 1024.0;
    State.counters["grew_MB"] = (After - Before) / 1024.0;
    State.counters["cells"] = static_cast<double>(N);
  }
  State.SetLabel(Tall ? "1048576 x 1" : "333334 x 3");
}
BENCHMARK(BM_DocXLSX_LoadPeakMemory)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Peer_OpenpyxlReadOnly(benchmark::State& State) {
  const bool Tall = State.range(0) == 1;
  if (RunCommand(Python() + " -c 'import openpyxl' 2>/dev/null") != 0) {
    State.SkipWithError("python3-openpyxl not installed");
    return;
  }
  const std::string& F = SheetFile(Tall);
  for (auto _ : State) {
    std::string Out;
    if (RunCommand(Python() + " " + LEXAVO_SOURCE_DIR + "/bench/peers/docs_xlsxread_peer.py " + F, &Out) != 0) {
      State.SkipWithError("openpyxl peer failed");
      return;
    }
    double Seconds = 0;
    long long N = 0;
    long Peak = 0, Before = 0;
    std::sscanf(Out.c_str(), "%lf %lld %ld %ld", &Seconds, &N, &Peak, &Before);
    State.SetIterationTime(Seconds);
    State.counters["peak_MB"] = Peak / 1024.0;
    State.counters["grew_MB"] = (Peak - Before) / 1024.0;
    State.counters["cells"] = static_cast<double>(N);
  }
  State.SetItemsProcessed(State.iterations() * Cells(Tall));
  State.SetLabel(Tall ? "1048576 x 1" : "333334 x 3");
}
BENCHMARK(BM_Peer_OpenpyxlReadOnly)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak-of-load") return PeakOfLoad(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
