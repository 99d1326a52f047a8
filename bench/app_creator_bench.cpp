// The word creator: one Create run of 10^6 words of 3-6 syllables from a 120-entry
// list with the default readability rules, against Python's random.choices building
// the same number of words from the same weighted list, with the same readability
// rule and without. Run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true for alternating runs.
#include <benchmark/benchmark.h>

#include "RunCommand.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "WordCreator.h"

namespace {

constexpr int kWords = 1000000;

double MinOf(const std::vector<double>& V) { return V.empty() ? 0 : *std::min_element(V.begin(), V.end()); }

// 120 entries: consonant-vowel and vowel-consonant syllables and single letters,
// with frequencies of four digits as the program writes them.
const std::string& SyllableList() {
  static const std::string list = [] {
    const char* cons[] = {"B", "D", "F", "G", "K", "L", "M", "N", "P", "R", "S", "T"};
    const char* vows[] = {"A", "E", "I", "O", "U"};
    std::string s;
    int k = 0;
    auto add = [&](const std::string& syl) {
      char freqText[16];
      std::snprintf(freqText, sizeof freqText, "%04d ", 10 + (k * 37) % 900);
      s += freqText;
      s += syl;
      s += "\r\n";
      ++k;
    };
    for (const char* c : cons)
      for (const char* v : vows)
        if (k < 50) add(std::string(c) + v);
    for (const char* v : vows)
      for (const char* c : cons)
        if (k < 100) add(std::string(v) + c);
    for (const char* c : cons) add(c);
    for (const char* v : vows) add(v);
    add("STR");
    add("ÄU");
    add("SCH");
    return s;
  }();
  return list;
}

void BM_WordCreator_CreateWords(benchmark::State& state) {
  TWordCreator wc;
  TCreatorOptions o;
  o.ReadableWords = state.range(0) != 0;
  for (auto _ : state) {
    auto res = wc.CreateWords(SyllableList(), "", "3-6", std::to_string(kWords), o);
    if (!res.Completed) state.SkipWithError("the run did not complete");
    benchmark::DoNotOptimize(res.OutputText.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
  state.SetLabel(o.ReadableWords ? "readable" : "no rules");
}
BENCHMARK(BM_WordCreator_CreateWords)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->ComputeStatistics("min", MinOf);

void BM_Python_RandomChoices(benchmark::State& state) {
  const bool rules = state.range(0) != 0;
  char path[] = "/tmp/lexavo_creator_bench_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  std::ofstream(path, std::ios::binary) << SyllableList();
  const std::string cmd = PythonJudge() + " " + LEXAVO_SOURCE_DIR +
                          "/bench/peers/creator_choices.py " + path + " " +
                          std::to_string(kWords) + " 3 6" + (rules ? " rules" : "");
  for (auto _ : state) {
    const TCommandRun run = RunJudge(cmd);
    double seconds = -1;
    long size = 0;
    if (!run.Ok() || std::sscanf(run.Out.c_str(), "%lf %ld", &seconds, &size) != 2) seconds = -1;
    if (seconds < 0) {
      state.SkipWithError("python3 peer failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  std::remove(path);
  state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
  state.SetLabel(rules ? "readable" : "no rules");
}
BENCHMARK(BM_Python_RandomChoices)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->ComputeStatistics("min", MinOf);

}  // namespace

BENCHMARK_MAIN();
