// Adding a folder of 100,000 files to a file list (readers off; with the default settings, and
// with duplicates not allowed, so that every name passes the duplicate test) side by side
// with `find DIR -type f` walking the same tree; the same adding under a file limit that keeps
// only the newest 20,000 entries (each further entry removes the oldest); and the column
// filter over 100,000 entries (contains, regular expression); and Add Files of one name, a
// command each, 20,000 times, beside the same calls against an earlier version's libraries.
//
// Size: LEXAVO_BENCH_FILES (default 100000) files in folders of 1000.
#include <benchmark/benchmark.h>

#include "BenchFileTree.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchPeerRun.h"
#include "BenchSingleNames.h"
#include "FileListViewCore.h"
#include "RunCommand.h"

namespace fs = std::filesystem;

namespace {

const TBenchFileTree& Tree() {
  static const TBenchFileTree t("lexavo_adding_bench_", [](int i) { return std::string("Band " + std::to_string(i % 97) + " - Song " + std::to_string(i) + ".txt"); });
  return t;
}

void BM_AddFolder(benchmark::State& State) {
  const TBenchFileTree& t = Tree();
  int32_t count = 0;
  for (auto _ : State) {
    TFileListViewCore L;
    L.AllowDublicates = State.range(0) != 0;
    L.AddFolder(t.Root, true, true);
    count = L.ItemCount();
  }
  State.counters["files"] = count;
}

// The newest State.range(0) entries kept: the limit's cost beside plain adding above.
void BM_AddFolderKeepNewest(benchmark::State& State) {
  const TBenchFileTree& t = Tree();
  int32_t count = 0;
  for (auto _ : State) {
    TFileListViewCore L;
    L.FileLimit = int32_t(State.range(0));
    L.RemoveFilesToEnsureFileLimit = true;
    L.AddFolder(t.Root, true, true);
    count = L.ItemCount();
  }
  State.counters["files"] = count;
}

void BM_Find(benchmark::State& State) { PeerRun(State, "find", "find '" + Tree().Root + "' -type f > /dev/null"); }
// find reading each file's size and time, as the list's entries need them.
void BM_FindWithStat(benchmark::State& State) {
  PeerRun(State, "find", "find '" + Tree().Root + "' -type f -printf '%s %T@\\n' > /dev/null");
}

// A list of the tree's names with audio records to filter on.
TFileListViewCore& FilledList() {
  static TFileListViewCore* L = [] {
    auto* l = new TFileListViewCore;
    const int n = Tree().Files;
    for (int i = 0; i < n; ++i) {
      TFileListViewItem e;
      e.FileName = "/music/d" + std::to_string(i / 1000) + "/Band " + std::to_string(i % 97) + " - Song " +
                   std::to_string(i) + ".mp3";
      e.AudioInfoIndex = int32_t(l->AudioInfos.size());
      l->AudioInfos.push_back(FileListViewAudioPlaceholder(e.FileName));
      l->FileItems.push_back(std::move(e));
    }
    return l;
  }();
  return *L;
}

void RunFilter(benchmark::State& State, const TFileListViewFilterArray& Filters) {
  TFileListViewCore& L = FilledList();
  L.Filters = Filters;
  for (auto _ : State) {
    L.ApplyFilter();
    benchmark::DoNotOptimize(L.VisibleIndexes.data());
  }
  State.counters["shown"] = double(L.VisibleIndexes.size());
  State.counters["entries"] = L.ItemCount();
}

void BM_FilterContains(benchmark::State& State) { RunFilter(State, {{flvColAudioTitle, "song 12", 1, true, 0}}); }
void BM_FilterRegex(benchmark::State& State) {
  RunFilter(State, {{flvColPath, "/music/d\\d+/Band 1\\d - .*", 3, true, 0}});
}

// Add Files of one name, a command each, 20,000 times on a fresh list: the calls' CPU
// ("cpu_s", the time) and the entries. Each command bounds the memory its entries take by
// what the system has available, whose reading costs many times what an entry does. Ours
// in this process, and in a process of its own (bench/peers/filelist_names_probe.cpp, whose
// fresh heap takes its pages as the list grows) beside the same probe built against the
// libraries of a version whose Add Files had no bound, which LEXAVO_FILELIST_EARLIER_PROBE
// names.
constexpr int kSingleNameCalls = 20000;

const std::string& OneFile() {
  static const std::string path = [] {
    const std::string p =
        (fs::temp_directory_path() / ("lexavo_adding_bench_one_" + std::to_string(::getpid()) + ".txt")).string();
    std::ofstream(p) << "x";
    std::atexit([] { std::remove(OneFile().c_str()); });
    return p;
  }();
  return path;
}

void BM_SingleNameCommands(benchmark::State& State) {
  TSingleNamesRun run;
  for (auto _ : State) {
    run = SingleNameCommands(OneFile(), kSingleNameCalls);
    State.SetIterationTime(run.CpuSeconds);
  }
  State.counters["cpu_s"] = run.CpuSeconds;
  State.counters["entries"] = double(run.Entries);
}

// The probe's own figure of the calls' CPU.
void ProbeRun(benchmark::State& State, const char* Probe) {
  double cpu = 0;
  long long entries = 0;
  for (auto _ : State) {
    const TCommandRun run = RunJudgeArgv({Probe, OneFile(), std::to_string(kSingleNameCalls)});
    if (!run.Ok() || std::sscanf(run.Out.c_str(), "cpu_s %lf entries %lld", &cpu, &entries) != 2) {
      State.SkipWithError("the probe failed");
      return;
    }
    State.SetIterationTime(cpu);
  }
  State.counters["cpu_s"] = cpu;
  State.counters["entries"] = double(entries);
}

void BM_SingleNameCommandsProbe(benchmark::State& State) { ProbeRun(State, LEXAVO_FILELIST_NAMES_PROBE); }

void BM_Earlier_SingleNameCommandsProbe(benchmark::State& State) {
  if (const char* probe = EarlierProbe(State, "LEXAVO_FILELIST_EARLIER_PROBE")) ProbeRun(State, probe);
}

}  // namespace

BENCHMARK(BM_AddFolder)->ArgName("dublicates")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_AddFolderKeepNewest)->ArgName("limit")->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_FindWithStat)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_FilterContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleNameCommands)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleNameCommandsProbe)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Earlier_SingleNameCommandsProbe)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
