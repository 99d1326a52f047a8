// Search speed of the regular-expression engines against PCRE2 (interpreter, no JIT)
// over 10 MB of mixed text, and the growth of searches that find nothing.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "ZelRegExprA.h"
#include "ZelRegExprW.h"
#include "ZelRegex.h"

#ifdef LEXAVO_HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace {

std::string MakeText(size_t Bytes, uint32_t Seed = 42) {
  static const char* const kWords[] = {"the", "and", "Haus", "running", "quickly", "Stra\xC3\x9F" "e", "data",
                                       "\xC3\xA4pfel", "value", "Zeit", "over", "word", "counter", "syllable",
                                       "M\xC3\xBCller", "between", "x", "information", "a", "regular"};
  std::mt19937 rng(Seed);
  std::string s;
  s.reserve(Bytes + 64);
  while (s.size() < Bytes) {
    const uint32_t r = rng() % 100;
    if (r < 80) {
      s += kWords[rng() % 20];
    } else if (r < 86) {
      s += std::to_string(rng() % 100000);
    } else if (r < 89) {
      s += "user" + std::to_string(rng() % 1000) + "@mail-" + std::to_string(rng() % 50) + ".example.org";
    } else if (r < 92) {
      s += "https://www.example.com/path/" + std::to_string(rng() % 9999) + "?q=" + kWords[rng() % 20];
    } else if (r < 95) {
      s += std::to_string(rng() % 256) + "." + std::to_string(rng() % 256) + "." + std::to_string(rng() % 256) +
           "." + std::to_string(rng() % 256);
    } else {
      s += ",;:!?()\"-"[rng() % 9];
    }
    s += (rng() % 12 == 0) ? "\r\n" : " ";
  }
  return s;
}

const std::string& Text10MB() {
  static const std::string t = MakeText(10u << 20);
  return t;
}

struct TPat {
  const char* Name;
  const char* Pattern;
};
const TPat kPatterns[] = {
    {"words", "[A-Za-z]+"},
    {"email", "[\\w.+-]+@[\\w-]+\\.[\\w.]+"},
    {"uri", "[a-z]+://[^\\s\"<>]+"},
    {"ipv4", "\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}"},
    {"counted_class", "[A-Z][a-z]{3,8}"},
};

void BM_Ours(benchmark::State& State) {
  const TPat& p = kPatterns[State.range(0)];
  const std::string& text = Text10MB();
  State.SetLabel(p.Name);
  int64_t matches = 0;
  for (auto _ : State) {
    TRegExprA e;
    e.SetExpression(p.Pattern);
    matches = 0;
    bool f = e.Exec(text);
    while (f) {
      ++matches;
      f = e.ExecNext();
    }
    benchmark::DoNotOptimize(matches);
  }
  State.counters["matches"] = double(matches);
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Ours)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

#ifdef LEXAVO_HAVE_PCRE2
int64_t PcreCountAll(pcre2_code* Re, pcre2_match_data* Md, const std::string& S) {
  int64_t n = 0;
  size_t off = 0;
  while (off <= S.size()) {
    const int rc = pcre2_match(Re, reinterpret_cast<PCRE2_SPTR>(S.data()), S.size(), off, 0, Md, nullptr);
    if (rc < 0) break;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(Md);
    ++n;
    off = ov[1] == ov[0] ? ov[1] + 1 : ov[1];
  }
  return n;
}

void BM_Pcre2(benchmark::State& State) {
  const TPat& p = kPatterns[State.range(0)];
  const std::string& text = Text10MB();
  State.SetLabel(p.Name);
  int64_t matches = 0;
  for (auto _ : State) {
    int err = 0;
    PCRE2_SIZE eoff = 0;
    pcre2_code* re =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.Pattern), PCRE2_ZERO_TERMINATED, PCRE2_DOTALL, &err, &eoff, nullptr);
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
    matches = PcreCountAll(re, md, text);
    benchmark::DoNotOptimize(matches);
    pcre2_match_data_free(md);
    pcre2_code_free(re);
  }
  State.counters["matches"] = double(matches);
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Pcre2)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
#endif

// The operations of the system: the same five searches through RegexFindAll.
void BM_FindAllOperation(benchmark::State& State) {
  const TPat& p = kPatterns[State.range(0)];
  const std::string& text = Text10MB();
  State.SetLabel(p.Name);
  size_t n = 0;
  for (auto _ : State) {
    n = RegexFindAll(text, p.Pattern).size();
    benchmark::DoNotOptimize(n);
  }
  State.counters["matches"] = double(n);
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_FindAllOperation)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The UTF-16 engine, chosen by a pattern with a non-ASCII character.
void BM_WideWords(benchmark::State& State) {
  const std::string& text = Text10MB();
  size_t n = 0;
  for (auto _ : State) {
    n = RegexFindAll(text, "[\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F]\\w*").size();
    benchmark::DoNotOptimize(n);
  }
  State.counters["matches"] = double(n);
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WideWords)->Unit(benchmark::kMillisecond);

// Searches that find nothing grow linearly with the subject.
const char* const kNoMatch[] = {
    "[a-z]+\\d+[A-Z]{3}@",   // repeats that scan and give back
    "(\\w+\\s?)+;;",        // nested repeat of a group
    "(a|e|i|o|u)+zq",       // alternation under a repeat
    "x*y*z*\\d{2}#",        // empty repeats at every position
    "(ab|cd)+?x",           // lazy counted loop over a group
    "(ab|cd){2,}x",         // counted loop without upper limit
};
void BM_NoMatchGrowth(benchmark::State& State) {
  // the required literals occur once, so that the searches really run
  std::string text = ";; zq # x @ " + MakeText(size_t(State.range(1)), 7);
  if (State.range(0) >= 4) {
    text = "x";
    while (text.size() < size_t(State.range(1))) text += "abcdab";
  }
  const char* pat = kNoMatch[State.range(0)];
  State.SetLabel(pat);
  for (auto _ : State) {
    TRegExprA e;
    e.SetExpression(pat);
    bool f = e.Exec(text);
    if (f || e.BudgetExceeded()) State.SkipWithError("unexpected match or budget stop");
    benchmark::DoNotOptimize(f);
  }
  State.SetComplexityN(State.range(1));
}
BENCHMARK(BM_NoMatchGrowth)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1 << 17, 1 << 19, 1 << 21}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
