// Importing a long file list into the file list view (the widget, offscreen, with its progress
// window), side by side with adding the same files by a folder search:
//  - a plain list of LEXAVO_BENCH_LINES lines (default 1,000,000) naming the files of a tree
//    of LEXAVO_BENCH_FILES files (default 100,000) again and again, and a CSV table of as
//    many rows: the time, the longest gap of the event loop (a 5 ms timer's largest interval
//    while the import runs) and the peak memory the import adds;
//  - a list naming each file of the tree once against the folder search of the tree: the
//    same entries, and the peak memory each adds.
// gap_end_s tells when the longest gap ended (seconds after the start of the run).
// Memory: the process's peak resident size (VmHWM, reset through /proc/self/clear_refs
// before each run) less its resident size before the run.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchFileTree.h"
#include "FileListView.h"

namespace {

const TBenchFileTree& Tree() {
  static const TBenchFileTree t("lexavo_import_bench_", [](int i) { return "Song " + std::to_string(i) + ".txt"; });
  return t;
}

std::string NameOf(int i) {
  return Tree().Root + "/d" + std::to_string(i / 1000 % 10) + "/e" + std::to_string(i / 1000) + "/Song " +
         std::to_string(i) + ".txt";
}

int64_t Lines() {
  const char* v = std::getenv("LEXAVO_BENCH_LINES");
  return v && std::atoll(v) > 0 ? std::atoll(v) : 1000000;
}

// A list file of Count lines naming the tree's files in turn; CSV: a table with a number
// column.
std::string ListFile(int64_t Count, bool Csv) {
  const std::string f = Tree().Root + "/list_" + std::to_string(Count) + (Csv ? ".csv" : ".txt");
  std::ifstream probe(f);
  if (probe) return f;
  std::ofstream out(f, std::ios::binary);
  if (Csv) out << "name;number\n";
  for (int64_t i = 0; i < Count; ++i) {
    out << NameOf(int(i % Tree().Files));
    if (Csv) out << ';' << i;
    out << '\n';
  }
  return f;
}

int64_t StatusKB(const char* Key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(Key) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + key.size());
  return 0;
}

struct TRunFigures {
  double Seconds = 0, LongestGapMs = 0, GapEndSeconds = 0, PeakMB = 0;
  int32_t Entries = 0;
};

// Runs Work on a fresh list with a 5 ms timer watching the event loop.
template <class F>
TRunFigures Watched(F&& Work) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const int64_t before = StatusKB("VmRSS");
  TRunFigures r;
  {
    TFileListView list;
    list.ShowFileIcons = false;
    QElapsedTimer clock, gap;
    double longest = 0, longestEnd = 0;
    auto note = [&] {
      const double g = double(gap.nsecsElapsed()) / 1e6;
      if (g > longest) {
        longest = g;
        longestEnd = double(clock.nsecsElapsed()) / 1e9;
      }
      gap.restart();
    };
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, note);
    timer.start();
    clock.start();
    gap.start();
    Work(list);
    note();
    r.Seconds = double(clock.nsecsElapsed()) / 1e9;
    r.LongestGapMs = longest;
    r.GapEndSeconds = longestEnd;
    r.Entries = list.ItemCount();
    r.PeakMB = double(StatusKB("VmHWM") - before) / 1024.0;
    list.StopReaders();
  }
  malloc_trim(0);
  return r;
}

void Report(benchmark::State& State, const TRunFigures& R) {
  State.SetIterationTime(R.Seconds);
  State.counters["entries"] = R.Entries;
  State.counters["longest_gap_ms"] = R.LongestGapMs;
  State.counters["gap_end_s"] = R.GapEndSeconds;
  State.counters["peak_MB"] = R.PeakMB;
}

// The Import command's road: the list file through ImportFileNames, finished.
void BM_ImportList(benchmark::State& State) {
  const bool csv = State.range(0) != 0;
  const std::string f = ListFile(State.range(1) ? Lines() : Tree().Files, csv);
  for (auto _ : State)
    Report(State, Watched([&](TFileListView& L) { L.ImportFileNames({f}, false, true); }));
}

// The folder search of the same tree (the entries a list naming each file once gives).
void BM_AddFolder(benchmark::State& State) {
  for (auto _ : State) Report(State, Watched([&](TFileListView& L) { L.AddFolder(Tree().Root, true, true); }));
}

}  // namespace

// Args: csv (0 plain list, 1 CSV), long (1: LEXAVO_BENCH_LINES lines, 0: one line per file).
BENCHMARK(BM_ImportList)->ArgNames({"csv", "long"})->Args({0, 0})->Args({0, 1})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_AddFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  Tree();
  {
    // The first window of the process loads fonts and styles once: not the import's cost.
    TFileListView warm;
    warm.ImportFileNames({ListFile(10, false)}, false, true);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
