// The rich-text writers:
// - the counter's table of 10^5 rows x 3 columns exported to HTML, with the peak memory
//   the export adds (the process's peak resident size is reset before each run), once as
//   the main window does it (grid cells keep plain text) and once with every cell's
//   content section built, as a model of one object set per cell would need;
// - 10^5 lines of the creator's output as RTF, DOCX and ODT.
// Peers (run as subprocesses, their own time and peak memory reported): Python's
// html.escape writing the same table, python-docx and odfpy writing 10^4 lines.
#include <benchmark/benchmark.h>

#include "RunCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "PlatformFiles.h"
#include "ZelDocDOCX.h"
#include "ZelDocHTML.h"
#include "ZelDocODT.h"
#include "ZelDocRTF.h"
#include "bench_table.h"

namespace {

constexpr int kTableRows = 100000;
constexpr int kLines = 100000;
constexpr int kPeerLines = 10000;

using benchtable::MakeTable;

TStrArray MakeLines(int N) {
  TStrArray L;
  L.reserve(static_cast<size_t>(N));
  for (int I = 0; I < N; ++I)
    L.push_back("word" + std::to_string(I) +
                "  blanks\tTAB <&> \xD0\xB6\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80");
  return L;
}

std::string WorkFolder() {
  static TPrivateTempFolder F(GetTempFolder() + "lexavo-richtext-bench");
  return F.Path();
}

// Resets the peak resident size of the process (Linux 4.0 and later); false when the
// kernel does not allow it.
bool ResetPeak() {
  std::ofstream F("/proc/self/clear_refs");
  F << "5";
  F.flush();
  return static_cast<bool>(F);
}

long StatusKB(const char* Key) {
  std::ifstream F("/proc/self/status");
  std::string Line;
  while (std::getline(F, Line))
    if (Line.rfind(Key, 0) == 0) return std::atol(Line.c_str() + std::string(Key).size());
  return -1;
}


std::string Run(const std::string& Cmd, bool& Ok) {
  std::string Out;
  Ok = RunCommand(Cmd, &Out) == 0;
  return Out;
}

// Arg 0: the export as the program does it; 1: every cell's section built first.
void BM_HTMLTable(benchmark::State& State) {
  const TStrArray2D Grid = MakeTable(kTableRows);
  const bool Eager = State.range(0) == 1;
  const std::string Target = WorkFolder() + "table.html";
  double PeakMB = 0, Bytes = 0;
  for (auto _ : State) {
    bool CanReset = ResetPeak();
    long Before = StatusKB("VmRSS:");
    {
      TDocHTML H;
      H.DocumentTitle = "Lexavo";
      TDocTable* T = H.Page()->Tables()->AddTable(Grid);
      if (Eager)
        for (int32_t R = 0; R < T->RowCount(); ++R)
          for (int32_t C = 0; C < T->ColumnCount(); ++C) T->GetCell(R, C)->Content();
      if (!H.SaveToFile(Target)) State.SkipWithError("save failed");
    }
    long Peak = StatusKB("VmHWM:");
    if (CanReset && Peak > 0 && Before > 0) PeakMB = static_cast<double>(Peak - Before) / 1024.0;
    std::ifstream F(Target, std::ios::binary | std::ios::ate);
    Bytes = static_cast<double>(F.tellg());
  }
  State.counters["peak_added_MB"] = PeakMB;
  State.counters["file_MB"] = Bytes / 1048576.0;
}
BENCHMARK(BM_HTMLTable)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Peer_PythonHTMLTable(benchmark::State& State) {
  for (auto _ : State) {
    bool Ok;
    std::string Out = Run(PythonJudge() + " " + LEXAVO_SOURCE_DIR "/bench/peers/docs_richtext_peer.py html " +
                              std::to_string(kTableRows) + " " + WorkFolder() + "peer.html",
                          Ok);
    if (!Ok) {
      State.SkipWithError("python3 not available");
      return;
    }
    double Sec = std::atof(Out.c_str());
    State.SetIterationTime(Sec);
    State.counters["peak_process_MB"] = std::atof(Out.c_str() + Out.find(' ')) / 1024.0;
  }
}
BENCHMARK(BM_Peer_PythonHTMLTable)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

template <class TWriter>
void WriteLines(benchmark::State& State, const char* Name) {
  const TStrArray Lines = MakeLines(kLines);
  const std::string Target = WorkFolder() + Name;
  for (auto _ : State) {
    TWriter W;
    for (const auto& L : Lines) W.Page()->AddParagraph(L, -1);
    if (!W.SaveToFile(Target)) State.SkipWithError("save failed");
  }
  State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_RTFLines(benchmark::State& State) { WriteLines<TDocRTF>(State, "lines.rtf"); }
void BM_DOCXLines(benchmark::State& State) { WriteLines<TDocDOCX>(State, "lines.docx"); }
void BM_ODTLines(benchmark::State& State) { WriteLines<TDocODT>(State, "lines.odt"); }
BENCHMARK(BM_RTFLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DOCXLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ODTLines)->Unit(benchmark::kMillisecond);

void PeerLines(benchmark::State& State, const char* Mode, const char* Module) {
  bool Ok;
  Run(PythonJudge() + " -c 'import " + Module + "' 2>/dev/null", Ok);
  if (!Ok) {
    State.SkipWithError("peer module not installed");
    return;
  }
  for (auto _ : State) {
    std::string Out = Run(PythonJudge() + " " + LEXAVO_SOURCE_DIR "/bench/peers/docs_richtext_peer.py " + Mode + " " +
                              std::to_string(kPeerLines) + " " + WorkFolder() + "peer." + Mode,
                          Ok);
    if (!Ok) {
      State.SkipWithError("peer failed");
      return;
    }
    State.SetIterationTime(std::atof(Out.c_str()));
  }
  State.SetItemsProcessed(State.iterations() * kPeerLines);
}

void BM_Peer_PythonDocx_1e4Lines(benchmark::State& State) { PeerLines(State, "docx", "docx"); }
void BM_Peer_Odfpy_1e4Lines(benchmark::State& State) { PeerLines(State, "odt", "odf"); }
BENCHMARK(BM_Peer_PythonDocx_1e4Lines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Odfpy_1e4Lines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
