// Words, letters and trigrams of a large mixed-language text: the counter's
// pipeline against `tr | sort | uniq -c` and Python's collections.Counter,
// run as subprocesses on the same file. LEXAVO_BENCH_MB sets the text size
// (default 100).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "SprResGlobal.h"
#include "SprResProg.h"
#include "WordCounter.h"

namespace {

size_t TextBytes() {
  const char* e = std::getenv("LEXAVO_BENCH_MB");
  size_t mb = e ? static_cast<size_t>(std::max(1, std::atoi(e))) : 100;
  return mb * 1024 * 1024;
}

const std::string& BenchDir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("lexavo_counter_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

// Mixed-language text: Zipf-distributed words of German, French, English,
// Russian, Greek and Polish stems with endings, digits and punctuation.
const std::string& BenchText() {
  static const std::string text = [] {
    const char* stems[] = {"haus", "straße", "über", "äpfel", "café", "élève", "garçon", "the",
                           "quick", "brown", "fox", "москв", "привет", "мир", "слов", "λόγ",
                           "ελλάδ", "łódź", "żółw", "niño", "zeit", "arbeit", "monde", "été",
                           "könig", "wasser", "kasten", "wörter", "счёт", "θάλασσ"};
    const char* endings[] = {"", "e", "en", "er", "es", "s", "a", "ы", "ος", "ów", "ing", "ed"};
    const char* seps[] = {" ", " ", " ", " ", ", ", ". ", "\n", " - ", "; ", "! ", " 2024 ", "? "};
    std::vector<std::string> vocab;
    for (const char* s : stems)
      for (const char* e : endings)
        for (int cap = 0; cap < 2; ++cap) {
          std::string w = std::string(s) + e;
          if (cap && static_cast<unsigned char>(w[0]) < 0x80) w[0] = static_cast<char>(w[0] - 32);
          vocab.push_back(w);
        }
    std::vector<double> cdf(vocab.size());
    double sum = 0;
    for (size_t r = 0; r < vocab.size(); ++r) cdf[r] = (sum += 1.0 / static_cast<double>(r + 1));
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, sum);
    std::string out;
    const size_t want = TextBytes();
    out.reserve(want + 64);
    while (out.size() < want) {
      size_t r = static_cast<size_t>(std::lower_bound(cdf.begin(), cdf.end(), u(rng)) - cdf.begin());
      out += vocab[std::min(r, vocab.size() - 1)];
      out += seps[rng() % (sizeof(seps) / sizeof(*seps))];
    }
    std::ofstream(BenchDir() + "/text.txt", std::ios::binary) << out;
    std::ofstream(BenchDir() + "/exclude.txt", std::ios::binary) << CounterDefaultExcludeChars;
    return out;
  }();
  return text;
}

void RunOurs(benchmark::State& State, int32_t CountType) {
  static bool init = [] {
    InitSprResProg();
    LoadLanguageStrings(0);
    return true;
  }();
  (void)init;
  const std::string& text = BenchText();
  TCounterOptions o;
  o.CountType = CountType;
  o.CombineLowUp = false;  // the peers count case-sensitively
  o.Sorting = 4;           // the peers do not sort by item either
  for (auto _ : State) {
    TWordCounter wc;
    auto r = wc.Count(text, o);
    benchmark::DoNotOptimize(r.OutputText.size());
    State.counters["items"] = wc.GlobalErg->Count();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * text.size()));
}

void RunPeer(benchmark::State& State, const std::string& Command) {
  BenchText();
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system(Command.c_str());
    auto t1 = std::chrono::steady_clock::now();
    if (rc != 0) {
      State.SkipWithError("peer failed (missing tool?)");
      return;
    }
    State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * BenchText().size()));
}

std::string Peer(const char* Name) { return std::string(LEXAVO_SOURCE_DIR) + "/bench/peers/" + Name; }

void BM_Words_Lexavo(benchmark::State& s) { RunOurs(s, 0); }
void BM_Words_TrSortUniq(benchmark::State& s) {
  RunPeer(s, "LC_ALL=C sh '" + Peer("counter_words_tr.sh") + "' '" + BenchDir() + "/text.txt' '" +
                 BenchDir() + "/out_tr.txt'");
}
void PythonPeer(benchmark::State& s, const char* Mode) {
  RunPeer(s, "python3 '" + Peer("counter_python.py") + "' " + Mode + " '" + BenchDir() +
                 "/text.txt' '" + BenchDir() + "/exclude.txt' '" + BenchDir() + "/out_py.txt'");
}
void BM_Words_PythonCounter(benchmark::State& s) { PythonPeer(s, "words"); }
void BM_Letters_Lexavo(benchmark::State& s) { RunOurs(s, 1); }
void BM_Letters_PythonCounter(benchmark::State& s) { PythonPeer(s, "letters"); }
void BM_Trigrams_Lexavo(benchmark::State& s) { RunOurs(s, 3); }
void BM_Trigrams_PythonCounter(benchmark::State& s) { PythonPeer(s, "trigrams"); }

// Ten cumulative steps over tenths of the text cost about one step over all of it.
void BM_Words_Lexavo_TenCumulativeSteps(benchmark::State& State) {
  const std::string& text = BenchText();
  const size_t tenth = text.size() / 10;
  std::vector<std::string> parts;
  for (size_t i = 0; i < 10; ++i) {
    size_t b = i * tenth, e = (i == 9) ? text.size() : (i + 1) * tenth;
    while (e < text.size() && text[e] != ' ') ++e;  // cut at a blank
    while (b > 0 && b < text.size() && text[b - 1] != ' ') ++b;
    parts.push_back(text.substr(b, e - b));
  }
  TCounterOptions o;
  o.CountType = 0;
  o.CombineLowUp = false;
  o.Sorting = 4;
  o.ResetCounter = false;
  for (auto _ : State) {
    TWordCounter wc;
    for (const auto& p : parts) wc.Count(p, o);
    State.counters["items"] = wc.GlobalErg->Count();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * text.size()));
}

#define PEER(B) BENCHMARK(B)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()
#define OURS(B) BENCHMARK(B)->Unit(benchmark::kMillisecond)->Iterations(1)
OURS(BM_Words_Lexavo);
OURS(BM_Words_Lexavo_TenCumulativeSteps);
PEER(BM_Words_TrSortUniq);
PEER(BM_Words_PythonCounter);
OURS(BM_Letters_Lexavo);
PEER(BM_Letters_PythonCounter);
OURS(BM_Trigrams_Lexavo);
PEER(BM_Trigrams_PythonCounter);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchDir());
  return 0;
}
