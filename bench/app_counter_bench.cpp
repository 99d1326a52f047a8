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
// The Count command in the window (the counter's input filled as File > Load fills it,
// with the corpus in lines of about 40 bytes) runs beside the core's count of the same
// text and beside the text conversions the window used before (see BM_Count_InWindow).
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

#include <QApplication>
#include <QTextDocument>

#include "AdvancedMemo.h"
#include "BenchProcessCpu.h"
#include "MemoEarlierConversions.h"
#include "QNLApplication.h"
#include "QNLProgObj.h"
#include "SprResGlobal.h"
#include "SprResProg.h"
#include "WordCounter.h"
#include "ZelBasic.h"
#include "ZelSettingsObject.h"
#include "ZelTextFiles.h"
#include "RunCommand.h"
#include "bench_corpus.h"
#include "u_prog.h"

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

// The Count command in the window, as the user starts it: the corpus of Arg(0) megabytes
// in lines of about 40 bytes (2.7 million lines at 100 MB, as documentation prose has),
// loaded into the counter's input by File > Load, then Count with the count type Arg(1)
// (0 words, 1 letters). Beside it the core's count of the same text with the same options
// (what the window adds is the copy of the input's text and the result put into the
// result box), and the window's Count with the conversions of the memo's text that it used
// before (the string class replacing every line break, in batches that each moved the rest
// of the text). With Arg(2) 1 the text is one in Arabic letters in lines of about 40 bytes
// (bench_corpus.h), without the conversions of before. CPU time of the whole process: the
// count runs on threads of its own.
std::string ShortLineFile(int MB, bool Arabic) {
  return BenchDir() + (Arabic ? "/arabic" : "/lines") + std::to_string(MB) + ".txt";
}

const std::string& ShortLineText(int MB, bool Arabic = false) {
  static std::map<std::pair<int, bool>, std::string> texts;
  auto it = texts.find({MB, Arabic});
  if (it != texts.end()) return it->second;
  if (Arabic) {
    // With CR LF, as the memo hands its text out.
    const std::string lf = benchcorpus::ArabicText(MB, 40);
    std::string s;
    s.reserve(lf.size() + lf.size() / 16);
    for (const char c : lf) {
      if (c == '\n') s += '\r';
      s += c;
    }
    std::ofstream(ShortLineFile(MB, true), std::ios::binary) << s;
    return texts.emplace(std::make_pair(MB, true), std::move(s)).first->second;
  }
  const std::string& corpus = BenchText(MB);
  const size_t limit = size_t(MB) << 20;
  std::string s;
  s.reserve(limit + 64);
  size_t col = 0, lineStart = 0;
  for (size_t i = 0; i < corpus.size() && s.size() < limit; ++i) {
    const char c = corpus[i];
    if (c == '\r' || c == '\n' || (c == ' ' && col >= 32)) {
      if (col) s += "\r\n";
      col = 0;
      lineStart = s.size();
      continue;
    }
    s += c;
    ++col;
  }
  s.resize(lineStart);
  std::ofstream(ShortLineFile(MB, false), std::ios::binary) << s;
  return texts.emplace(std::make_pair(MB, false), std::move(s)).first->second;
}

// The window of the Count rows, made once, with settings folders of its own; closed
// before the application object goes (see main).
std::unique_ptr<Tprog> CountWindow;
std::string CountWindowFolder() { return BenchDir() + "/window"; }

Tprog& WindowWithInput(int MB, int32_t CountType, bool Arabic) {
  static std::pair<int, bool> loaded{0, false};
  if (!CountWindow) {
    std::filesystem::create_directories(CountWindowFolder() + "/config");
    std::filesystem::create_directories(CountWindowFolder() + "/prog");
    setenv("XDG_CONFIG_HOME", (CountWindowFolder() + "/config").c_str(), 1);
    SetProgramFolderOverride(CountWindowFolder() + "/prog");
    CountWindow = std::make_unique<Tprog>();
    CountWindow->OnShowMessage = [](const std::string&, const std::string& Text, bool) {
      std::fprintf(stderr, "message: %s\n", Text.c_str());
    };
    CountWindow->resize(1000, 700);
    CountWindow->show();
    CountWindow->pc->setCurrentWidget(CountWindow->tab_counter);
    QApplication::processEvents();
  }
  Tprog& w = *CountWindow;
  if (loaded != std::make_pair(MB, Arabic)) {
    const std::string file = ShortLineFile(MB, Arabic);
    ShortLineText(MB, Arabic);
    w.OnAskOpenFileName = [file](const std::string&, const std::string&) { return file; };
    w.m_load(w.Action("m_load_general"));
    QApplication::processEvents();
    loaded = {MB, Arabic};
  }
  TSettingsObj& settings = *w.SP->SettingsObj;
  settings.Item(33)->ValueText = std::to_string(CountType);
  settings.Item(33)->ValueInt = CountType;
  return w;
}

enum class TCountWay { Window, Core, WindowByReplace };

void CountIn(benchmark::State& State, TCountWay Way) {
  InitTexts();
  const int mb = static_cast<int>(State.range(0));
  const int32_t type = static_cast<int32_t>(State.range(1));
  const bool arabic = State.range(2) != 0;
  Tprog& w = WindowWithInput(mb, type, arabic);
  const std::string& text = ShortLineText(mb, arabic);
  const TCounterOptions options = w.CounterOptionsFromSettings();
  size_t resultBytes = 0;
  double textCpu = 0, resultCpu = 0;
  for (auto _ : State) {
    if (Way == TCountWay::Window) {
      w.bt_countClick();
      resultBytes = w.m_counter_out->document()->characterCount();
    } else if (Way == TCountWay::Core) {
      TWordCounter wc;
      auto r = wc.Count(text, options);
      resultBytes = r.OutputText.size();
    } else {
      // bt_countClick's steps with the conversions of before, timed one by one.
      double t0 = ProcessCpuSeconds();
      const std::string input = TextByReplace(*w.m_counter_in);
      textCpu += ProcessCpuSeconds() - t0;
      w.Counter.ResetCounter();
      const TCountResult r = w.Counter.Count(input, options);
      t0 = ProcessCpuSeconds();
      if (r.Counted) SetTextByReplace(*w.m_counter_out, r.OutputText);
      resultCpu += ProcessCpuSeconds() - t0;
      resultBytes = r.OutputText.size();
    }
    State.PauseTiming();
    if (Way == TCountWay::Window) {
      // The window's two conversions once more on their own, for the figures.
      double t0 = ProcessCpuSeconds();
      const std::string input = w.m_counter_in->Text();
      textCpu += ProcessCpuSeconds() - t0;
      const std::string result = w.m_counter_out->Text();
      t0 = ProcessCpuSeconds();
      w.m_counter_out->SetText(result);
      resultCpu += ProcessCpuSeconds() - t0;
      // The window counted the file's text byte for byte, and shows the core's table.
      if (input != text) State.SkipWithError("the counter's input is not the loaded file's text");
      if (result != TWordCounter().Count(text, options).OutputText)
        State.SkipWithError("the result box does not hold the core's table");
    } else if (Way == TCountWay::WindowByReplace) {
      if (TextByReplace(*w.m_counter_in) != w.m_counter_in->Text())
        State.SkipWithError("the old and the new conversion of the input differ");
    }
    w.m_counter_out->Clear();
    QApplication::processEvents();
    State.ResumeTiming();
  }
  State.SetLabel(std::string(type == 0 ? "words" : "letters") + (arabic ? ", Arabic" : ""));
  if (Way != TCountWay::Core) {
    State.counters["text_cpu_s"] = textCpu / double(State.iterations());
    State.counters["result_cpu_s"] = resultCpu / double(State.iterations());
  }
  State.counters["lines"] = double(w.m_counter_in->LineCount());
  State.counters["result_bytes"] = double(resultBytes);
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * text.size()));
}
void BM_Count_InWindow(benchmark::State& s) { CountIn(s, TCountWay::Window); }
void BM_Count_Core(benchmark::State& s) { CountIn(s, TCountWay::Core); }
void BM_Count_InWindowByReplace(benchmark::State& s) { CountIn(s, TCountWay::WindowByReplace); }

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
  using TBench = void (*)(benchmark::State&);
  const std::pair<const char*, TBench> counts[] = {{"BM_Count_InWindow", BM_Count_InWindow},
                                                   {"BM_Count_Core", BM_Count_Core},
                                                   {"BM_Count_InWindowByReplace", BM_Count_InWindowByReplace}};
  for (auto [name, f] : counts) {
    auto* b = benchmark::RegisterBenchmark(name, f)
                  ->Unit(benchmark::kMillisecond)
                  ->Iterations(1)
                  ->MeasureProcessCPUTime()
                  ->ComputeStatistics("min", MinOf)
                  ->Args({largest, 1, 0})
                  ->Args({largest, 0, 0});
    if (f != BM_Count_InWindowByReplace) b->Args({largest, 1, 1})->Args({largest, 0, 1});
  }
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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TQNLApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CountWindow.reset();
  std::filesystem::remove_all(BenchDir());
  return 0;
}
