// Folder search of a generated tree of 100,000 files, without filters, with an extension
// filter and with an extension and a name filter, side by side with find(1) doing the same
// walks (`find DIR -type f` and `find DIR -type f -iname '*.txt'`). The finder stats every file
// it takes (its records hold size and time), which `find -type f` need not do; the third peer
// prints size and time and so stats them too.
//
// Size: LEXAVO_BENCH_FILES (default 100000) files in folders of 1000.
#include <benchmark/benchmark.h>

#include "BenchFileTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "RunCommand.h"
#include "ZelFileFinderObjects.h"

namespace fs = std::filesystem;

namespace {

const char* const Extensions[] = {"txt", "TXT", "jpg", "dat", "md"};

const TBenchFileTree& Tree() {
  static const TBenchFileTree t("lexavo_finder_bench_", [](int i) { return std::string("file" + std::to_string(i) + "." + Extensions[i % 5]); });
  return t;
}

void Run(benchmark::State& State, const char* Ext, const char* Name) {
  const std::string root = Tree().Root;
  size_t found = 0;
  for (auto _ : State) {
    TFileFinderObj f(root, true);
    if (Ext) f.ExtensionFilter->SetCurrentExtensions(Ext);
    if (Name) f.NameFilter->SetFilter(Name, false, false, false);
    f.Search();
    found = f.FileList.size();
    benchmark::DoNotOptimize(found);
  }
  State.counters["files"] = double(found);
}

void RunFind(benchmark::State& State, const std::string& Args) {
  const std::string cmd = "find '" + Tree().Root + "' -type f" + Args + " | wc -l";
  std::string out;
  for (auto _ : State) {
    if (RunCommand(cmd, &out) != 0) {
      State.SkipWithError("find failed");
      return;
    }
  }
  State.counters["files"] = std::atof(out.c_str());
}

void BM_Finder_All(benchmark::State& State) { Run(State, nullptr, nullptr); }
void BM_Find_All(benchmark::State& State) { RunFind(State, ""); }
// find reading every file's size and time as the finder's records do (it stats each file).
void BM_FindWithStat_All(benchmark::State& State) { RunFind(State, " -printf '%s %T@\\n'"); }
void BM_Finder_Txt(benchmark::State& State) { Run(State, "txt", nullptr); }
void BM_Find_Txt(benchmark::State& State) { RunFind(State, " -iname '*.txt'"); }
void BM_Finder_TxtAndName(benchmark::State& State) { Run(State, "txt", "file1*"); }
void BM_Find_TxtAndName(benchmark::State& State) { RunFind(State, " -iname 'file1*.txt'"); }

}  // namespace

BENCHMARK(BM_Finder_All)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find_All)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindWithStat_All)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Finder_Txt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find_Txt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Finder_TxtAndName)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find_TxtAndName)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
