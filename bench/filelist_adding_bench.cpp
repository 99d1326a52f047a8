// Adding a folder of 100,000 files to a file list (readers off; with the default settings, and
// with duplicates not allowed, so that every name passes the duplicate test) side by side
// with `find DIR -type f` walking the same tree; the same adding under a file limit that keeps
// only the newest 20,000 entries (each further entry removes the oldest); and the column
// filter over 100,000 entries (contains, regular expression).
//
// Size: LEXAVO_BENCH_FILES (default 100000) files in folders of 1000.
#include <benchmark/benchmark.h>

#include "BenchFileTree.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchPeerRun.h"
#include "FileListViewCore.h"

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

}  // namespace

BENCHMARK(BM_AddFolder)->ArgName("dublicates")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_AddFolderKeepNewest)->ArgName("limit")->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_FindWithStat)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_FilterContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRegex)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
