// Search speed of the regular-expression engines against PCRE2 (interpreter, no JIT)
// over 10 MB of mixed text, and the growth of searches that find nothing.
// BM_Mixed* and BM_GroupLoop* put ours and PCRE2 side by side; run them with
// --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true and
// bench/peers/regex_ratios.py for the median and min ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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

int64_t OursCountAll(const char* Pattern, const std::string& Text, bool& Stopped) {
  TRegExprA e;
  e.SetExpression(Pattern);
  int64_t n = 0;
  bool f = e.Exec(Text);
  while (f) {
    ++n;
    f = e.ExecNext();
  }
  Stopped = e.BudgetExceeded();
  return n;
}

#ifdef LEXAVO_HAVE_PCRE2
// The peer without JIT, with its default limits; a search it gives up on counts in
// "peer_failed".
int64_t PcreRun(const char* Pattern, const std::string& Text, int& Failed) {
  int err = 0;
  PCRE2_SIZE eoff = 0;
  pcre2_code* re =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern), PCRE2_ZERO_TERMINATED, PCRE2_DOTALL, &err, &eoff, nullptr);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  int64_t n = 0;
  size_t off = 0;
  Failed = 0;
  while (off <= Text.size()) {
    const int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(Text.data()), Text.size(), off, 0, md, nullptr);
    if (rc < 0) {
      if (rc != PCRE2_ERROR_NOMATCH) Failed = rc;
      break;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    ++n;
    off = ov[1] == ov[0] ? ov[1] + 1 : ov[1];
  }
  pcre2_match_data_free(md);
  pcre2_code_free(re);
  return n;
}

#endif

// One search of the whole text per iteration: ours, the system's operation (which
// keeps UTF-8 characters whole on a text with non-ASCII bytes and returns the match
// texts), and the peer.
void RunOurs(benchmark::State& State, const TPat& P, const std::string& Text) {
  State.SetLabel(P.Name);
  int64_t matches = 0;
  bool stopped = false;
  for (auto _ : State) {
    matches = OursCountAll(P.Pattern, Text, stopped);
    benchmark::DoNotOptimize(matches);
  }
  State.counters["matches"] = double(matches);
  State.counters["stopped"] = stopped ? 1 : 0;
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}

void RunFindAll(benchmark::State& State, const TPat& P, const std::string& Text) {
  State.SetLabel(P.Name);
  size_t n = 0;
  for (auto _ : State) {
    n = RegexFindAll(Text, P.Pattern).size();
    benchmark::DoNotOptimize(n);
  }
  State.counters["matches"] = double(n);
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}

#ifdef LEXAVO_HAVE_PCRE2
void RunPcre2(benchmark::State& State, const TPat& P, const std::string& Text) {
  State.SetLabel(P.Name);
  int64_t matches = 0;
  int failed = 0;
  for (auto _ : State) {
    matches = PcreRun(P.Pattern, Text, failed);
    benchmark::DoNotOptimize(matches);
  }
  State.counters["matches"] = double(matches);
  State.counters["peer_failed"] = failed;
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}
#endif

void BM_Ours(benchmark::State& State) { RunOurs(State, kPatterns[State.range(0)], Text10MB()); }
BENCHMARK(BM_Ours)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

#ifdef LEXAVO_HAVE_PCRE2
void BM_Pcre2(benchmark::State& State) { RunPcre2(State, kPatterns[State.range(0)], Text10MB()); }
BENCHMARK(BM_Pcre2)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
#endif

// The operations of the system: the same five searches through RegexFindAll.
void BM_FindAllOperation(benchmark::State& State) { RunFindAll(State, kPatterns[State.range(0)], Text10MB()); }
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

// ---- side by side with PCRE2 on a mixed-language text

// 10 MB of Zipf-weighted words of ten languages (a vocabulary of made-up words from
// each language's syllables), capitalised at sentence starts and for German nouns,
// with numbers, IPv4 addresses, e-mail addresses and punctuation between them.
const std::string& MixedText10MB() {
  static const std::string text = [] {
    static const std::vector<std::vector<const char*>> kSyllables = {
        {"the", "ing", "er", "wor", "ld", "ban", "ter", "ly", "con", "tion", "ex", "pre"},             // English
        {"sch", "\xC3\xBC" "ber", "ung", "ein", "ge", "stra", "\xC3\x9F" "e", "k\xC3\xB6", "nig", "ten", "ich", "haus"},  // German
        {"\xC3\xA9" "t\xC3\xA9", "mon", "de", "gar", "\xC3\xA7" "on", "eau", "ai", "re", "qu", "\xC3\xA8" "le", "ve"},  // French
        {"ni", "\xC3\xB1" "o", "ca", "sa", "ci", "\xC3\xB3" "n", "de", "la", "pa", "ra", "\xC3\xAD" "a"},  // Spanish
        {"\xC5\x82\xC3\xB3", "d\xC5\xBA", "\xC5\xBC\xC3\xB3", "\xC5\x82w", "prz", "szcz", "wie", "ni", "ko", "sz"},  // Polish
        {"\xD0\xBC\xD0\xBE", "\xD1\x81\xD0\xBA", "\xD0\xB2\xD0\xB0", "\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xBC\xD0\xB8\xD1\x80", "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2"},  // Russian
        {"\xCE\xBB\xCF\x8C", "\xCE\xB3\xCE\xBF\xCF\x82", "\xCE\xB8\xCE\xAC", "\xCE\xBB\xCE\xB1", "\xCF\x83\xCF\x83\xCE\xB1", "\xCE\xB5\xCE\xBB", "\xCE\xBB\xCE\xAC\xCE\xB4"},  // Greek
        {"to", "va", "ni", "ka", "\xC3\xA5" "r", "sk", "\xC3\xB6" "g", "lig", "het", "st", "jag"},  // Swedish
        {"\xC4\x9F\xC4\xB1", "\xC5\x9F" "ek", "ler", "lar", "ev", "de", "bir", "\xC3\xBC" "z", "\xC3\xA7" "ok"},  // Turkish
        {"pa", "ro", "la", "zio", "ne", "gli", "cchi", "ta", "mo", "ri", "vo"},  // Italian
    };
    std::mt19937_64 rng(2026);
    std::vector<std::string> vocab;
    const size_t kDistinct = 120000;
    vocab.reserve(kDistinct);
    for (size_t i = 0; i < kDistinct; ++i) {
      const auto& syl = kSyllables[i % kSyllables.size()];
      std::string w;
      const size_t n = 1 + rng() % 4;
      for (size_t k = 0; k < n; ++k) w += syl[rng() % syl.size()];
      // German nouns and names start with a capital
      if ((i % kSyllables.size() == 1 || rng() % 10 == 0) && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 32);
      vocab.push_back(std::move(w));
    }
    std::shuffle(vocab.begin(), vocab.end(), rng);
    std::vector<double> cdf(vocab.size());
    double sum = 0;
    for (size_t r = 0; r < vocab.size(); ++r) cdf[r] = (sum += 1.0 / double(r + 1));
    std::uniform_real_distribution<double> u(0, sum);
    std::string out;
    const size_t want = size_t(10) << 20;
    out.reserve(want + 128);
    bool sentenceStart = true;
    while (out.size() < want) {
      const uint32_t r = uint32_t(rng() % 1000);
      if (r < 930) {
        std::string w = vocab[std::min(size_t(std::lower_bound(cdf.begin(), cdf.end(), u(rng)) - cdf.begin()),
                                       vocab.size() - 1)];
        if (sentenceStart && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 32);
        out += w;
      } else if (r < 960) {
        out += std::to_string(rng() % 100000);
      } else if (r < 975) {
        out += std::to_string(rng() % 256) + "." + std::to_string(rng() % 256) + "." +
               std::to_string(rng() % 256) + "." + std::to_string(rng() % 256);
      } else if (r < 980) {
        out += "1.2.3";  // a version number, not an address
      } else if (r < 990) {
        out += "user" + std::to_string(rng() % 1000) + "@mail-" + std::to_string(rng() % 50) + ".example.org";
      } else {
        out += "https://www.example.com/p/" + std::to_string(rng() % 9999);
      }
      const uint32_t sep = uint32_t(rng() % 40);
      sentenceStart = sep < 3;
      out += sep == 0 ? ". " : sep == 1 ? ".\n" : sep == 2 ? "! " : sep < 6 ? ", " : sep == 6 ? "; " : " ";
    }
    return out;
  }();
  return text;
}

const TPat kMixed[] = {
    {"ipv4", "\\b\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\b"},
    {"capitalised", "[A-Z][a-z]{3,8}"},
    {"words", "[A-Za-z]+"},
    {"email", "[\\w.+-]+@[\\w-]+\\.[\\w.]+"},
    {"uri", "[a-z]+://[^\\s\"<>]+"},
    {"literal", "example"},
    {"alternation", "wor|haus|mon"},
};
constexpr int kMixedCount = int(sizeof(kMixed) / sizeof(kMixed[0]));

void BM_MixedOurs(benchmark::State& State) { RunOurs(State, kMixed[State.range(0)], MixedText10MB()); }
BENCHMARK(BM_MixedOurs)->DenseRange(0, kMixedCount - 1)->Unit(benchmark::kMillisecond);

void BM_MixedFindAll(benchmark::State& State) { RunFindAll(State, kMixed[State.range(0)], MixedText10MB()); }
BENCHMARK(BM_MixedFindAll)->DenseRange(0, kMixedCount - 1)->Unit(benchmark::kMillisecond);

#ifdef LEXAVO_HAVE_PCRE2
void BM_MixedPcre2(benchmark::State& State) { RunPcre2(State, kMixed[State.range(0)], MixedText10MB()); }
BENCHMARK(BM_MixedPcre2)->DenseRange(0, kMixedCount - 1)->Unit(benchmark::kMillisecond);
#endif

// Subjects on which the three loops over a group find nothing. Layout 0: the
// required "x" comes first, before a long stretch of "abcdab" (a search that knows
// the "x" must follow the start gives up at once). Layout 1: the "x" comes last,
// after a "y", so that every attempt in the stretch runs up to that dead end; PCRE2
// takes quadratic time there (hours at 1 MB), so only ours runs it.
std::string GroupLoopSubject(size_t Bytes, int Layout) {
  std::string s = Layout == 0 ? "x" : "";
  s.reserve(Bytes + 8);
  while (s.size() < Bytes) s += "abcdab";
  if (Layout == 1) s += "yx";
  return s;
}
const char* const kGroupLoops[] = {"(ab|cd)+x", "(ab|cd)+?x", "(ab|cd){2,}x"};

void BM_GroupLoopOurs(benchmark::State& State) {
  const char* pat = kGroupLoops[State.range(0)];
  const std::string text = GroupLoopSubject(size_t(State.range(1)) << 20, int(State.range(2)));
  State.SetLabel(std::string(pat) + (State.range(2) == 0 ? " x first" : " x last"));
  bool stopped = false;
  for (auto _ : State) {
    const int64_t n = OursCountAll(pat, text, stopped);
    if (n != 0) State.SkipWithError("unexpected match");
    benchmark::DoNotOptimize(n);
  }
  State.counters["stopped"] = stopped ? 1 : 0;
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GroupLoopOurs)->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}, {0, 1}})->Unit(benchmark::kMillisecond);
// the step budget must not stop any of them below 100 MB ("stopped" stays 0)
BENCHMARK(BM_GroupLoopOurs)->ArgsProduct({{0, 1, 2}, {100}, {1}})->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef LEXAVO_HAVE_PCRE2
void BM_GroupLoopPcre2(benchmark::State& State) {
  const char* pat = kGroupLoops[State.range(0)];
  const std::string text = GroupLoopSubject(size_t(State.range(1)) << 20, int(State.range(2)));
  State.SetLabel(std::string(pat) + " x first");
  int failed = 0;
  for (auto _ : State) {
    const int64_t n = PcreRun(pat, text, failed);
    benchmark::DoNotOptimize(n);
  }
  State.counters["peer_failed"] = failed;
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GroupLoopPcre2)->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}, {0}})->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
