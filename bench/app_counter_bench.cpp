// The counter against its peers, side by side in one run, on the dictionary-text
// corpus (bench_corpus.h) of 10, 30 and 100 MB:
// - words with the program's defaults (case merged, sorted by item) against
//   `tr -cs '[:alpha:]' '\n' | tr A-Z a-z | sort | uniq -c` under LC_ALL=C (which does
//   less: it splits at every byte outside ASCII letters and folds ASCII only);
// - letters and trigrams against `wc -m` (decoding every character once: the floor)
//   and Python's collections.Counter;
// - the peak memory of a process that reads the text file and counts it, against
//   the size of the text;
// - ten cumulative counts of tenths of the text against one count of all of it.
// Our rows run the routine the Count command runs (TWordCounter::Count, which
// makes the result table too) on the text in memory; the peers read the file.
// Run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// for alternating runs (the "min" statistic is added to mean, median and stddev).
// LEXAVO_BENCH_SIZES limits the sizes (e.g. "10,30"). For profiling by hand,
// `--write-corpus MB FILE` writes a corpus and `--count-child words|letters|trigrams
// FILE HWMFILE` reads and counts it as the memory rows do.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SprResGlobal.h"
#include "SprResProg.h"
#include "WordCounter.h"
#include "ZelTextFiles.h"
#include "RunCommand.h"
#include "bench_corpus.h"

extern char** environ;

namespace {

const std::string& BenchDir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("lexavo_counter_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

std::string TextFile(int MB) { return BenchDir() + "/text" + std::to_string(MB) + ".txt"; }

// The corpus of MB megabytes, written to TextFile(MB) the first time.
const std::string& BenchText(int MB) {
  static std::map<int, std::string> texts;
  auto it = texts.find(MB);
  if (it != texts.end()) return it->second;
  std::string t = benchcorpus::Corpus(MB);
  if (t.empty()) std::exit(1);
  std::ofstream(TextFile(MB), std::ios::binary) << t;
  std::ofstream(BenchDir() + "/exclude.txt", std::ios::binary) << CounterDefaultExcludeChars;
  return texts.emplace(MB, std::move(t)).first->second;
}

void InitTexts() {
  static bool init = [] {
    InitSprResProg();
    LoadLanguageStrings(0);
    return true;
  }();
  (void)init;
}

TCounterOptions Defaults(int32_t CountType) {
  TCounterOptions o;
  o.CountType = CountType;
  return o;
}

void RunOurs(benchmark::State& State, int32_t CountType) {
  InitTexts();
  const int mb = static_cast<int>(State.range(0));
  const std::string& text = BenchText(mb);
  const TCounterOptions o = Defaults(CountType);
  for (auto _ : State) {
    TWordCounter wc;
    auto r = wc.Count(text, o);
    benchmark::DoNotOptimize(r.OutputText.size());
    State.counters["items"] = wc.GlobalErg->Count();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * text.size()));
}

void RunPeer(benchmark::State& State, const std::string& Command) {
  const int mb = static_cast<int>(State.range(0));
  BenchText(mb);
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    int rc = RunCommand(Command);
    auto t1 = std::chrono::steady_clock::now();
    if (rc != 0) {
      State.SkipWithError("peer failed (missing tool?)");
      return;
    }
    State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * BenchText(mb).size()));
}

std::string Peer(const char* Name) { return std::string(LEXAVO_SOURCE_DIR) + "/bench/peers/" + Name; }
std::string Q(const std::string& S) { return "'" + S + "'"; }

void BM_Words_Lexavo(benchmark::State& s) { RunOurs(s, 0); }
void BM_Words_TrSortUniq(benchmark::State& s) {
  const int mb = static_cast<int>(s.range(0));
  RunPeer(s, "LC_ALL=C sh " + Q(Peer("counter_words_tr.sh")) + " " + Q(TextFile(mb)) + " " +
                 Q(BenchDir() + "/out_tr.txt"));
}
void PythonPeer(benchmark::State& s, const char* Mode) {
  const int mb = static_cast<int>(s.range(0));
  RunPeer(s, PythonJudge() + " " + Q(Peer("counter_python.py")) + " " + Mode + " " + Q(TextFile(mb)) + " " +
                 Q(BenchDir() + "/exclude.txt") + " " + Q(BenchDir() + "/out_py.txt"));
}
void BM_Letters_Lexavo(benchmark::State& s) { RunOurs(s, 1); }
void BM_Trigrams_Lexavo(benchmark::State& s) { RunOurs(s, 3); }
void BM_WcM(benchmark::State& s) {
  const int mb = static_cast<int>(s.range(0));
  RunPeer(s, "LC_ALL=C.UTF-8 wc -m < " + Q(TextFile(mb)) + " > /dev/null");
}
void BM_Letters_PythonCounter(benchmark::State& s) { PythonPeer(s, "letters"); }
void BM_Trigrams_PythonCounter(benchmark::State& s) { PythonPeer(s, "trigrams"); }

// Ten cumulative counts of the tenths of the text (cut at blanks), each making
// its table, as ten clicks on Count without resetting would.
void BM_Words_Lexavo_TenCumulative(benchmark::State& State) {
  InitTexts();
  const std::string& text = BenchText(static_cast<int>(State.range(0)));
  const size_t tenth = text.size() / 10;
  std::vector<std::string_view> parts;
  size_t b = 0;
  for (size_t i = 0; i < 10; ++i) {
    size_t e = i == 9 ? text.size() : (i + 1) * tenth;
    while (e < text.size() && text[e] != ' ') ++e;
    parts.push_back(std::string_view(text).substr(b, e - b));
    b = e;
  }
  TCounterOptions o = Defaults(0);
  o.ResetCounter = false;
  for (auto _ : State) {
    TWordCounter wc;
    for (const auto& p : parts) {
      auto r = wc.Count(std::string(p), o);
      benchmark::DoNotOptimize(r.OutputText.size());
    }
    State.counters["items"] = wc.GlobalErg->Count();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * text.size()));
}

// The result table alone, made again and again from the list of one count of the text:
// the part of every Count that grows with the number of different words.
void BM_Words_Lexavo_Table(benchmark::State& State) {
  InitTexts();
  const std::string& text = BenchText(static_cast<int>(State.range(0)));
  const TCounterOptions o = Defaults(0);
  TWordCounter wc;
  wc.Count(text, o);
  for (auto _ : State) benchmark::DoNotOptimize(wc.CountAusgabe(o).size());
  State.counters["items"] = wc.GlobalErg->Count();
}

// Peak memory of a process that reads the text file and counts it (see main).
void Memory(benchmark::State& State, const char* Mode) {
  const int mb = static_cast<int>(State.range(0));
  const std::string file = TextFile(mb);
  const size_t textBytes = BenchText(mb).size();
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (auto _ : State) {
    const std::string hwmFile = BenchDir() + "/hwm.txt";
    auto t0 = std::chrono::steady_clock::now();
    const TCommandRun run = RunJudgeArgv({self, "--count-child", Mode, file, hwmFile});
    auto t1 = std::chrono::steady_clock::now();
    if (!run.Ok()) {
      State.SkipWithError(("the counting process failed: " + run.Describe()).c_str());
      return;
    }
    State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    // The process's own high-water mark (its rusage would include ours from
    // before it started the program).
    double peakKB = 0;
    std::ifstream(hwmFile) >> peakKB;
    const double peak = peakKB * 1024.0;
    State.counters["peak_MB"] = peak / 1e6;
    State.counters["text_MB"] = static_cast<double>(textBytes) / 1e6;
    State.counters["peak_per_text"] = peak / static_cast<double>(textBytes);
  }
}
void BM_Memory_Words(benchmark::State& s) { Memory(s, "words"); }
void BM_Memory_Letters(benchmark::State& s) { Memory(s, "letters"); }
void BM_Memory_Trigrams(benchmark::State& s) { Memory(s, "trigrams"); }

std::vector<int64_t> Sizes() {
  std::vector<int64_t> out;
  const char* e = std::getenv("LEXAVO_BENCH_SIZES");
  std::string s = e ? e : "10,30,100";
  size_t p = 0;
  while (p < s.size()) {
    size_t q = s.find(',', p);
    if (q == std::string::npos) q = s.size();
    int v = std::atoi(s.substr(p, q - p).c_str());
    if (v > 0) out.push_back(v);
    p = q + 1;
  }
  return out;
}

double MinOf(const std::vector<double>& V) { return V.empty() ? 0 : *std::min_element(V.begin(), V.end()); }

void Register() {
  const auto sizes = Sizes();
  const int64_t largest = sizes.empty() ? 100 : sizes.back();
  auto ours = [&](const char* Name, void (*F)(benchmark::State&), bool AllSizes) {
    auto* b = benchmark::RegisterBenchmark(Name, F)->Unit(benchmark::kMillisecond)->Iterations(1)->ComputeStatistics("min", MinOf);
    if (AllSizes)
      for (int64_t s : sizes) b->Arg(s);
    else
      b->Arg(largest);
  };
  auto peer = [&](const char* Name, void (*F)(benchmark::State&), bool AllSizes) {
    auto* b = benchmark::RegisterBenchmark(Name, F)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()->ComputeStatistics("min", MinOf);
    if (AllSizes)
      for (int64_t s : sizes) b->Arg(s);
    else
      b->Arg(largest);
  };
  ours("BM_Words_Lexavo", BM_Words_Lexavo, true);
  peer("BM_Words_TrSortUniq", BM_Words_TrSortUniq, true);
  ours("BM_Letters_Lexavo", BM_Letters_Lexavo, true);
  ours("BM_Trigrams_Lexavo", BM_Trigrams_Lexavo, true);
  peer("BM_WcM", BM_WcM, true);
  if (std::getenv("LEXAVO_BENCH_PYTHON")) {
    peer("BM_Letters_PythonCounter", BM_Letters_PythonCounter, false);
    peer("BM_Trigrams_PythonCounter", BM_Trigrams_PythonCounter, false);
  }
  ours("BM_Words_Lexavo_TenCumulative", BM_Words_Lexavo_TenCumulative, false);
  benchmark::RegisterBenchmark("BM_Words_Lexavo_Table", BM_Words_Lexavo_Table)
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->Arg(largest);
  peer("BM_Memory_Words", BM_Memory_Words, false);
  peer("BM_Memory_Letters", BM_Memory_Letters, false);
  peer("BM_Memory_Trigrams", BM_Memory_Trigrams, false);
}

// The counting process of the memory rows: reads the file as the Load command
// does and counts it with the defaults.
int CountChild(const std::string& Mode, const std::string& File, const std::string& HwmFile) {
  InitTexts();
  bool ok;
  {
    std::string text = ReadTextFile(File);
    TWordCounter wc;
    auto r = wc.Count(text, Defaults(Mode == "words" ? 0 : Mode == "letters" ? 1 : 3));
    ok = r.Counted && !r.OutputText.empty();
  }
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) std::ofstream(HwmFile) << std::atoll(line.c_str() + 6);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--count-child") == 0) return CountChild(argv[2], argv[3], argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "--write-corpus") == 0) {  // for profiling by hand
    const std::string t = benchcorpus::Corpus(std::atoi(argv[2]));
    std::ofstream(argv[3], std::ios::binary) << t;
    return t.empty() ? 1 : 0;
  }
  benchmark::Initialize(&argc, argv);
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchDir());
  return 0;
}
