// Sorting a file list of 10^5 entries by name (natural, alphabetical, system; stable and
// not), size, duration and a checksum column, beside sort(1), sort -V and a locale sort of
// the same names. Goal: under 0.1 s for numeric and alphabetical keys, under 0.25 s for
// natural and locale keys. The names are written to a file under /tmp for the peers and
// removed at the end. Times are wall times of the sort alone (the copy of the unsorted list
// before each sort is not timed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "BenchPeerRun.h"
#include "FileListViewCore.h"

namespace {

constexpr int32_t Count = 100000;

// One list, built once, copied into place before each timed sort.
const TFileListViewCore& Source() {
  static TFileListViewCore* L = [] {
    auto* l = new TFileListViewCore;
    std::mt19937 rng(11);
    const char* words[] = {"Track", "photo", "IMG_", "Report ", "notes", "Ölbild", "zebra", "Album-"};
    for (int32_t i = 0; i < Count; ++i) {
      TFileListViewItem e;
      e.Name = std::string(words[rng() % 8]) + std::to_string(rng() % 5000) + (rng() % 2 ? ".mp3" : ".JPG");
      e.FileName = "/data/" + e.Name;
      e.Size = int64_t(rng() % 100000000);
      e.AudioInfoIndex = i % 10 == 0 ? flvInfoNone : int32_t(l->AudioInfos.size());
      if (e.AudioInfoIndex >= 0) {
        TFileListViewAudioInfo a;
        a.Read = true;
        a.Duration = double(rng() % 600000) / 1000.0;
        l->AudioInfos.push_back(a);
      }
      e.CheckSumInfoIndex = int32_t(l->CheckSumInfos.size());
      TFileListViewCheckSumInfo c;
      char hex[40];
      std::snprintf(hex, sizeof hex, "%08X%08X%08X%08X", unsigned(rng()), unsigned(rng()), unsigned(rng()),
                    unsigned(rng()));
      c.CheckSums[0] = hex;
      l->CheckSumInfos.push_back(c);
      l->FileItems.push_back(std::move(e));
    }
    return l;
  }();
  return *L;
}

const std::string& NamesFile() {
  static std::string path = [] {
    std::string p = "/tmp/lexavo_sort_bench_" + std::to_string(::getpid()) + ".txt";
    std::ofstream f(p);
    for (const auto& it : Source().FileItems) f << it.Name << '\n';
    return p;
  }();
  return path;
}

void SortBy(benchmark::State& state, TFileListViewColumnType Column, TFileListViewSortType Type, bool Stable) {
  TFileListViewCore L;
  L.AudioInfos = Source().AudioInfos;
  L.CheckSumInfos = Source().CheckSumInfos;
  L.SortType = Type;
  L.SortStable = Stable;
  for (auto _ : state) {
    L.FileItems = Source().FileItems;
    const auto t0 = std::chrono::steady_clock::now();
    L.SortAscending(Column, 0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.SetItemsProcessed(state.iterations() * Count);
}

void BM_NameNatural(benchmark::State& s) { SortBy(s, flvColName, flvSortTypeNatural, true); }
void BM_NameNaturalUnstable(benchmark::State& s) { SortBy(s, flvColName, flvSortTypeNatural, false); }
void BM_NameAlphabetical(benchmark::State& s) { SortBy(s, flvColName, flvSortTypeAlphabetical, true); }
void BM_NameAlphabeticalUnstable(benchmark::State& s) { SortBy(s, flvColName, flvSortTypeAlphabetical, false); }
void BM_NameSystem(benchmark::State& s) { SortBy(s, flvColName, flvSortTypeSystem, true); }
void BM_Size(benchmark::State& s) { SortBy(s, flvColSize, flvSortTypeNatural, true); }
void BM_AudioDuration(benchmark::State& s) { SortBy(s, flvColAudioDuration, flvSortTypeNatural, true); }
void BM_CheckSumMD5(benchmark::State& s) { SortBy(s, flvColCheckSumMD5, flvSortTypeNatural, true); }

void BM_Peer_sort(benchmark::State& s) { PeerRun(s, "sort", "LC_ALL=C sort '" + NamesFile() + "' > /dev/null"); }
void BM_Peer_sort_V(benchmark::State& s) { PeerRun(s, "sort", "LC_ALL=C sort -V '" + NamesFile() + "' > /dev/null"); }
void BM_Peer_sort_locale(benchmark::State& s) {
  PeerRun(s, "sort", "LC_ALL=C.UTF-8 sort -f '" + NamesFile() + "' > /dev/null");
}

}  // namespace

BENCHMARK(BM_NameNatural)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameNaturalUnstable)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameAlphabetical)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameAlphabeticalUnstable)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameSystem)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Size)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioDuration)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckSumMD5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_sort)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_sort_V)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_sort_locale)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(NamesFile().c_str());
  return 0;
}
