// AddOrIncrement of 10^7 Zipf-distributed words (10^6 distinct) against a plain
// std::unordered_map<std::string, int> counting the same words.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZelArrayObjects.h"

namespace {

constexpr size_t kDistinct = 1'000'000;
constexpr size_t kWords = 10'000'000;

// The list is built once, on the first call, and shared by the three benchmarks; each calls this
// before its timed loop, so the building isn't measured. The fixed seed gives them the same words
// in the same order.
const std::vector<std::string>& ZipfWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> vocab(kDistinct);
    std::mt19937_64 rng(42);
    for (auto& w : vocab) {
      // Lengths run from 3 to 11 letters. Short words repeat in the vocabulary, so fewer than
      // kDistinct different words can come out.
      size_t len = 3 + rng() % 9;
      for (size_t i = 0; i < len; ++i) w += static_cast<char>('a' + rng() % 26);
      if (rng() % 8 == 0) w += "ä";
    }
    std::vector<double> cdf(kDistinct);
    double sum = 0;
    // Running sums of the weights 1/(r+1), left unnormalised: 1, 1.5, 1.833 and so on. The draw
    // below therefore ranges up to sum, not 1.
    for (size_t r = 0; r < kDistinct; ++r) cdf[r] = (sum += 1.0 / static_cast<double>(r + 1));
    std::uniform_real_distribution<double> u(0, sum);
    std::vector<std::string> out;
    out.reserve(kWords);
    for (size_t i = 0; i < kWords; ++i) {
      // Finds the first rank whose running sum reaches the draw: 1.2 lies above 1 and below 1.5,
      // so it gives rank 1.
      size_t r = static_cast<size_t>(std::lower_bound(cdf.begin(), cdf.end(), u(rng)) - cdf.begin());
      // The cap keeps the index valid should rounding put a draw above the last sum.
      out.push_back(vocab[std::min(r, kDistinct - 1)]);
    }
    return out;
  }();
  return words;
}

void BM_IntStrArrayObj_AddOrIncrement(benchmark::State& State) {
  const auto& words = ZipfWords();
  for (auto _ : State) {
    // Made anew in each iteration, so that every pass starts from an empty list; its construction
    // and destruction are timed too.
    TIntStrArrayObj list(32971);
    for (const auto& w : words) list.AddOrIncrement(w, 1);
    benchmark::DoNotOptimize(list.Count());
    State.counters["distinct"] = list.Count();
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * words.size()));
}

void BM_UnorderedMap_Count(benchmark::State& State) {
  const auto& words = ZipfWords();
  for (auto _ : State) {
    std::unordered_map<std::string, int> map;
    // A new word enters with 0 and is raised to 1 at once.
    for (const auto& w : words) ++map[w];
    benchmark::DoNotOptimize(map.size());
    State.counters["distinct"] = static_cast<double>(map.size());
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * words.size()));
}

// A list without index grows one of its own: the same count without buckets.
void BM_IntStrArrayObj_AddOrIncrementUnhashed(benchmark::State& State) {
  const auto& words = ZipfWords();
  for (auto _ : State) {
    TIntStrArrayObj list;
    for (const auto& w : words) list.AddOrIncrement(w, 1);
    benchmark::DoNotOptimize(list.Count());
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * words.size()));
}

BENCHMARK(BM_IntStrArrayObj_AddOrIncrement)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnorderedMap_Count)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IntStrArrayObj_AddOrIncrementUnhashed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
