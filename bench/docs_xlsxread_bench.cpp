// The XLSX reader on 10^6 cells (the counter's table as the program exports it: an inline
// string, a number and a percentage per row) against openpyxl's read-only mode on the same
// file (run as a subprocess, its own reading time reported). Also a 1,048,576 x 1 sheet
// (the most rows a sheet holds), the shape whose reading time once grew with the square of
// the rows. Beside the time, the peak memory of each reader: ours loads the file in a
// process of its own (this program started again), openpyxl's is its own process; both
// report their peak resident size ("peak_MB") and how much it grew over the process as it
// was before reading ("grew_MB").
//
// The ODS reader beside the XLSX reader on LibreOffice's own files of the same tables
// (1,048,576 x 1 and 333,334 x 3, saved by soffice from a CSV at bench time), of 1,048,576
// file paths (a 3 MB ODS whose content part is 70 times as large) and of a sheet with a
// value in its first and its last row (A1 and A1048576), with pandas (engine odf) on the
// same ODS and openpyxl (read-only) on the same XLSX.
//
// Hostile files, each at two sizes to show how the cost grows: an XLSX whose shared strings
// are millions of empty "si" (a few hundred KB of file), and an XLSX, an ODS and a web page
// (read as a file list reads it) with megabytes of "&" in one cell. Each is read in a fresh
// process; the figures are the file's size, the CPU seconds and the peak memory it added.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchProcessCpu.h"
#include "FileListViewImport.h"
#include "LibzipArchive.h"
#include "PlatformFiles.h"
#include "RunCommand.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelTextFiles.h"

namespace {

constexpr int kRows = 333334;     // about 10^6 cells of three columns
constexpr int kTallRows = 1048576;

std::string WorkFolder() {
  static TPrivateTempFolder F(GetTempFolder() + "lexavo-xlsxread-bench");
  return F.Path();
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

bool EndsWith(const std::string& S, const std::string& End) {
  return S.size() >= End.size() && S.compare(S.size() - End.size(), End.size(), End) == 0;
}

// Run as "--peak-of-load FILE": loads the file (by its extension: an XLSX or ODS sheet, or
// a web page read for file names) and prints the peak resident size before and after, in
// kilobytes, the cells (or names) read and the CPU seconds of the reading. A file that is
// refused still prints its figures, with 0 cells.
int PeakOfLoad(const std::string& File) {
  const long Before = PeakResidentKB();
  const double Cpu0 = ProcessCpuSeconds();
  int64_t Cells = 0;
  auto Count = [&](const TStrArray2D& T) {
    for (const auto& R : T)
      for (const auto& C : R) Cells += !C.empty();
  };
  if (EndsWith(File, ".html")) {
    std::string Text;
    if (!ReadWholeFile(File, Text)) return 1;
    Cells = static_cast<int64_t>(FileListHTMLNames(Text).size());
  } else if (EndsWith(File, ".ods")) {
    TDocODSMinimal D;
    if (D.LoadFromFile(File)) Count(D.GetData());
  } else {
    TDocXLSXMinimal D;
    if (D.LoadFromFile(File)) Count(D.GetData());
  }
  const double Cpu = ProcessCpuSeconds() - Cpu0;
  const long After = PeakResidentKB();
  std::printf("%ld %ld %lld %.6f\n", After, Before, static_cast<long long>(Cells), Cpu);
  return 0;
}

struct TLoadFigures {
  double Seconds = 0, CpuSeconds = 0, PeakMB = 0, GrewMB = 0, Cells = 0;
};

// Loads the file in a fresh process (this program started again).
bool LoadInFreshProcess(const std::string& File, TLoadFigures& F) {
  std::string Out;
  const auto T0 = std::chrono::steady_clock::now();
  if (RunCommand("/proc/" + std::to_string(::getpid()) + "/exe --peak-of-load '" + File + "'", &Out) != 0) return false;
  F.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
  long After = 0, Before = 0;
  long long N = 0;
  std::sscanf(Out.c_str(), "%ld %ld %lld %lf", &After, &Before, &N, &F.CpuSeconds);
  F.PeakMB = After / 1024.0;
  F.GrewMB = (After - Before) / 1024.0;
  F.Cells = static_cast<double>(N);
  return true;
}

void BM_DocXLSX_LoadPeakMemory(benchmark::State& State) {
  const bool Tall = State.range(0) == 1;
  const std::string& F = SheetFile(Tall);
  if (F.empty()) return State.SkipWithError("could not write the sheet");
  for (auto _ : State) {
    TLoadFigures L;
    if (!LoadInFreshProcess(F, L)) {
      State.SkipWithError("load failed");
      return;
    }
    State.SetIterationTime(L.Seconds);
    State.counters["peak_MB"] = L.PeakMB;
    State.counters["grew_MB"] = L.GrewMB;
    State.counters["cells"] = L.Cells;
  }
  State.SetLabel(Tall ? "1048576 x 1" : "333334 x 3");
}
BENCHMARK(BM_DocXLSX_LoadPeakMemory)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Runs a peer script of bench/peers on the file; it prints its seconds, the cells read, its
// peak resident size and that peak before reading.
bool RunPeer(benchmark::State& State, const std::string& Script, const std::string& File) {
  std::string Out;
  if (RunCommand(PythonJudge() + " " + LEXAVO_SOURCE_DIR + "/bench/peers/" + Script + " '" + File + "'", &Out) != 0)
    return false;
  double Seconds = 0;
  long long N = 0;
  long Peak = 0, Before = 0;
  std::sscanf(Out.c_str(), "%lf %lld %ld %ld", &Seconds, &N, &Peak, &Before);
  State.SetIterationTime(Seconds);
  State.counters["peak_MB"] = Peak / 1024.0;
  State.counters["grew_MB"] = (Peak - Before) / 1024.0;
  State.counters["cells"] = static_cast<double>(N);
  return true;
}

void BM_Peer_OpenpyxlReadOnly(benchmark::State& State) {
  const bool Tall = State.range(0) == 1;
  if (RunCommand(PythonJudge() + " -c 'import openpyxl' 2>/dev/null") != 0) {
    State.SkipWithError("python3-openpyxl not installed");
    return;
  }
  const std::string& F = SheetFile(Tall);
  for (auto _ : State)
    if (!RunPeer(State, "docs_xlsxread_peer.py", F)) return State.SkipWithError("openpyxl peer failed");
  State.SetItemsProcessed(State.iterations() * Cells(Tall));
  State.SetLabel(Tall ? "1048576 x 1" : "333334 x 3");
}
BENCHMARK(BM_Peer_OpenpyxlReadOnly)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------
// LibreOffice's own ODS and XLSX of the same tables, beside pandas

// The tables LibreOffice saves: 10^6 cells of the counter's shape, the tallest sheet of
// numbers, the tallest sheet of file paths (folders of a thousand files each) and a sheet
// with a path in its first and one in its last row.
enum TLibreOfficeShape { loWide, loTall, loPaths, loFar };
const char* const ShapeNames[] = {"333334 x 3", "1048576 x 1", "1048576 paths", "A1 and A1048576"};

// The table as a CSV LibreOffice converts.
std::string TableCSV(TLibreOfficeShape Shape) {
  std::string Csv;
  char Line[96];
  for (int I = 0; I < (Shape == loWide ? kRows : kTallRows); ++I) {
    switch (Shape) {
      case loWide:
        std::snprintf(Line, sizeof Line, "item%d,%d,%d.%02d%%\n", I, (I * 7919) % 100000, I % 100, I % 37);
        break;
      case loTall: std::snprintf(Line, sizeof Line, "%d\n", I); break;
      case loPaths:
        std::snprintf(Line, sizeof Line, "/home/lexavo/Documents/archive/folder-%04d/file-%07d.txt\n", I / 1000, I);
        break;
      case loFar:
        std::snprintf(Line, sizeof Line, "%s\n",
                      I == 0 ? "/home/lexavo/first.txt" : I + 1 == kTallRows ? "/home/lexavo/last.txt" : "");
        break;
    }
    Csv += Line;
  }
  return Csv;
}

// LibreOffice's file of the shape in the format Ext ("ods" or "xlsx"), made once per run;
// empty when soffice is missing or failed.
std::string LibreOfficeFile(TLibreOfficeShape Shape, const std::string& Ext) {
  static const char* const Bases[] = {"lo_wide", "lo_tall", "lo_paths", "lo_far"};
  const std::string Base = WorkFolder() + Bases[Shape];
  const std::string F = Base + "." + Ext;
  if (std::ifstream(F).good()) return F;
  if (!CommandOnPath("soffice")) return "";
  if (!std::ifstream(Base + ".csv").good()) std::ofstream(Base + ".csv", std::ios::binary) << TableCSV(Shape);
  const std::string Cmd = "cd '" + WorkFolder() + "' && timeout 900 soffice -env:UserInstallation=file://" +
                          WorkFolder() + "lo-profile --headless --convert-to " + Ext + " '" + Base + ".csv' >/dev/null 2>&1";
  if (RunCommand(Cmd) != 0 || !std::ifstream(F).good()) return "";
  return F;
}

void SetLoadCounters(benchmark::State& State, const TLoadFigures& L, const std::string& File) {
  State.SetIterationTime(L.Seconds);
  State.counters["cpu_s"] = L.CpuSeconds;
  State.counters["peak_MB"] = L.PeakMB;
  State.counters["grew_MB"] = L.GrewMB;
  State.counters["cells"] = L.Cells;
  std::error_code Ec;
  State.counters["file_KB"] = double(std::filesystem::file_size(File, Ec)) / 1024.0;
}

// Args: reader (0 XLSX, 1 ODS), shape (TLibreOfficeShape).
void BM_LibreOfficeSheet_Load(benchmark::State& State) {
  const bool Ods = State.range(0) == 1;
  const auto Shape = TLibreOfficeShape(State.range(1));
  const std::string F = LibreOfficeFile(Shape, Ods ? "ods" : "xlsx");
  if (F.empty()) return State.SkipWithError("LibreOffice could not make the file");
  for (auto _ : State) {
    TLoadFigures L;
    if (!LoadInFreshProcess(F, L)) return State.SkipWithError("load failed");
    SetLoadCounters(State, L, F);
  }
  State.SetLabel(std::string(Ods ? "ODS " : "XLSX ") + ShapeNames[Shape]);
}
BENCHMARK(BM_LibreOfficeSheet_Load)->ArgNames({"ods", "shape"})->ArgsProduct({{0, 1}, {loWide, loTall, loPaths, loFar}})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Peer_PandasOdf(benchmark::State& State) {
  const auto Shape = TLibreOfficeShape(State.range(0));
  if (RunCommand(PythonJudge() + " -c 'import pandas, odf' 2>/dev/null") != 0)
    return State.SkipWithError("python3-pandas or python3-odf not installed");
  const std::string F = LibreOfficeFile(Shape, "ods");
  if (F.empty()) return State.SkipWithError("LibreOffice could not make the file");
  for (auto _ : State)
    if (!RunPeer(State, "docs_odsread_peer.py", F)) return State.SkipWithError("pandas peer failed");
  State.SetLabel(std::string("ODS ") + ShapeNames[Shape]);
}
BENCHMARK(BM_Peer_PandasOdf)->DenseRange(loWide, loFar)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// openpyxl (read-only) on LibreOffice's XLSX of the shapes that only LibreOffice makes.
void BM_Peer_OpenpyxlLibreOfficeXLSX(benchmark::State& State) {
  const auto Shape = TLibreOfficeShape(State.range(0));
  if (RunCommand(PythonJudge() + " -c 'import openpyxl' 2>/dev/null") != 0)
    return State.SkipWithError("python3-openpyxl not installed");
  const std::string F = LibreOfficeFile(Shape, "xlsx");
  if (F.empty()) return State.SkipWithError("LibreOffice could not make the file");
  for (auto _ : State)
    if (!RunPeer(State, "docs_xlsxread_peer.py", F)) return State.SkipWithError("openpyxl peer failed");
  State.SetLabel(std::string("XLSX ") + ShapeNames[Shape]);
}
BENCHMARK(BM_Peer_OpenpyxlLibreOfficeXLSX)->Arg(loPaths)->Arg(loFar)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------
// Hostile files at two sizes

bool WriteArchive(const std::string& Path, const std::vector<std::pair<std::string, std::string>>& Parts) {
  std::string Archive;
  if (!LibzipArchive(Parts, Archive)) return false;
  std::ofstream(Path, std::ios::binary) << Archive;
  return true;
}

// Kind 0: an XLSX of Size hundred thousand empty shared strings; 1, 2, 3: an XLSX, an ODS
// and a web page with Size MB of "&" in one cell.
std::string HostileFile(int Kind, int Size) {
  static const char* const Names[] = {"empty_si", "amps", "amps", "amps"};
  static const char* const Exts[] = {".xlsx", ".xlsx", ".ods", ".html"};
  const std::string F = WorkFolder() + Names[Kind] + std::to_string(Size) + Exts[Kind];
  if (std::ifstream(F).good()) return F;
  const std::string Amps(size_t(Size) << 20, '&');
  bool Ok = false;
  if (Kind == 0) {
    std::string Si = "<sst>";
    for (int64_t I = 0; I < int64_t(Size) * 100000; ++I) Si += "<si/>";
    Ok = WriteArchive(F, {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c r=\"A1\" t=\"s\"><v>1</v></c>"
                                                       "</row></sheetData></worksheet>"},
                          {"xl/sharedStrings.xml", Si + "</sst>"}});
  } else if (Kind == 1) {
    Ok = WriteArchive(F, {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                                       "</row></sheetData></worksheet>"},
                          {"xl/sharedStrings.xml", "<sst><si><t>" + Amps + "</t></si></sst>"}});
  } else if (Kind == 2) {
    Ok = WriteArchive(F, {{"content.xml", "<office:document-content><office:body><office:spreadsheet><table:table>"
                                          "<table:table-row><table:table-cell><text:p>" + Amps +
                                          "</text:p></table:table-cell></table:table-row></table:table>"
                                          "</office:spreadsheet></office:body></office:document-content>"}});
  } else {
    std::ofstream(F, std::ios::binary) << "<table><tr><td>" << Amps << "</td><td>/m/a.txt</td></tr></table>";
    Ok = true;
  }
  return Ok ? F : "";
}

// Args: kind (as HostileFile), size (hundred thousands of "si", or MB of "&").
void BM_HostileFile_Load(benchmark::State& State) {
  const int Kind = int(State.range(0)), Size = int(State.range(1));
  const std::string F = HostileFile(Kind, Size);
  if (F.empty()) return State.SkipWithError("could not write the file");
  for (auto _ : State) {
    TLoadFigures L;
    if (!LoadInFreshProcess(F, L)) return State.SkipWithError("load failed");
    SetLoadCounters(State, L, F);
  }
  static const char* const Labels[] = {"XLSX, 100k empty shared strings", "XLSX, MB of & in a cell",
                                       "ODS, MB of & in a cell", "web page, MB of & in a cell"};
  State.SetLabel(Labels[Kind]);
}
BENCHMARK(BM_HostileFile_Load)->ArgNames({"kind", "size"})
    ->Args({0, 67})->Args({0, 134})->Args({0, 268})->Args({1, 1})->Args({1, 2})->Args({1, 4})->Args({2, 1})->Args({2, 2})
    ->Args({2, 4})->Args({3, 1})->Args({3, 2})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak-of-load") return PeakOfLoad(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
