// Differential test of both engines against PCRE2 over generated patterns in the
// syntax both define (PCRE2 is a test peer only).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ZelRegExprA.h"
#include "ZelRegExprW.h"

#ifdef LEXAVO_HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace {

#ifdef LEXAVO_HAVE_PCRE2

struct TMatch {
  int Start, End;
  std::vector<int> Groups;  // start, end pairs; -1 unset
  bool operator==(const TMatch& o) const { return Start == o.Start && End == o.End && Groups == o.Groups; }
};

class TGen {
 public:
  explicit TGen(uint32_t Seed) : rng_(Seed) {}
  std::string Pattern() {
    groups_ = 0;
    closed_.clear();
    return Alt(0);
  }
  std::string Subject() {
    static const char kAlpha[] = "aabbc1 AB\n";
    std::string s;
    const int n = Pick(13);
    for (int i = 0; i < n; ++i) s += kAlpha[Pick(10)];
    return s;
  }

 private:
  int Pick(int n) { return int(rng_() % uint32_t(n)); }
  std::string Alt(int depth) {
    std::string s = Seq(depth);
    while (Pick(4) == 0) s += "|" + Seq(depth);
    return s;
  }
  std::string Seq(int depth) {
    std::string s;
    const int n = 1 + Pick(3);
    for (int i = 0; i < n; ++i) s += Piece(depth);
    return s;
  }
  std::string Piece(int depth) {
    bool canRepeat = true;
    const int refsBefore = refs_;
    std::string a = Atom(depth, canRepeat);
    // a repeated group holding a back-reference may repeat an empty pass, where
    // PCRE2 has rules of its own
    if (refs_ != refsBefore && a[0] == '(') canRepeat = false;
    if (!canRepeat || Pick(3) != 0) return a;
    static const char* const kQ[] = {"*", "+", "?", "{2}", "{1,2}", "{0,3}", "{2,}"};
    std::string q = kQ[Pick(7)];
    if (Pick(3) == 0) q += "?";
    return a + q;
  }
  std::string Atom(int depth, bool& canRepeat) {
    canRepeat = true;
    switch (Pick(depth < 2 ? 12 : 9)) {
      case 0: case 1: case 2: return std::string(1, "abc"[Pick(3)]);
      case 3: return ".";
      case 4: {
        static const char* const kC[] = {"[ab]", "[^a]", "[a-c]", "[^bc1]", "[a1 ]"};
        return kC[Pick(5)];
      }
      case 5: {
        static const char* const kE[] = {"\\d", "\\s", "\\D", "\\S"};
        return kE[Pick(4)];
      }
      case 6:
        // only to a group that is already closed: a reference from inside its own
        // group reads the group half updated here, while PCRE2 reads the last pass
        if (!closed_.empty() && Pick(2) == 0) {
          ++refs_;
          return "\\" + std::to_string(closed_[size_t(Pick(int(closed_.size())))]);
        }
        return "b";
      case 7:
        canRepeat = false;
        return Pick(2) ? "^" : "$";
      case 8:
        canRepeat = false;
        return Pick(2) ? "\\b" : "\\B";
      default: {
        if (groups_ >= 9) return "a";
        const int number = ++groups_;
        std::string inner = Alt(depth + 1);
        closed_.push_back(number);
        return "(" + inner + ")";
      }
    }
  }
  std::mt19937 rng_;
  int groups_ = 0;
  std::vector<int> closed_;
  int refs_ = 0;
};

// Matches of the whole walk; Limited tells that PCRE2 stopped at one of its limits.
std::vector<TMatch> PcreAll(pcre2_code* Re, const std::string& S, bool* Limited = nullptr) {
  std::vector<TMatch> out;
  if (Limited) *Limited = false;
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(Re, nullptr);
  pcre2_match_context* mc = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(mc, 300000);
  size_t off = 0;
  while (off <= S.size() && out.size() < 50) {
    int rc = pcre2_match(Re, reinterpret_cast<PCRE2_SPTR>(S.data()), S.size(), off, 0, md, mc);
    if (rc < 0) {
      if (rc != PCRE2_ERROR_NOMATCH && Limited) *Limited = true;
      break;
    }
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    uint32_t pairs = pcre2_get_ovector_count(md);
    TMatch m{int(ov[0]), int(ov[1]), {}};
    for (uint32_t g = 1; g < pairs && g < 15; ++g) {
      bool set = ov[2 * g] != PCRE2_UNSET && g < uint32_t(rc);
      m.Groups.push_back(set ? int(ov[2 * g]) : -1);
      m.Groups.push_back(set ? int(ov[2 * g + 1]) : -1);
    }
    out.push_back(m);
    off = ov[1] == ov[0] ? ov[1] + 1 : ov[1];
  }
  pcre2_match_data_free(md);
  pcre2_match_context_free(mc);
  return out;
}

template <class E>
std::vector<TMatch> OursAll(E& Eng, const typename E::TString& S, int Groups) {
  std::vector<TMatch> out;
  bool f = Eng.Exec(S);
  while (f && out.size() < 50) {
    TMatch m{Eng.MatchPos(0) - 1, Eng.MatchPos(0) - 1 + Eng.MatchLen(0), {}};
    for (int g = 1; g <= Groups; ++g) {
      const int p = Eng.MatchPos(g);
      m.Groups.push_back(p < 0 ? -1 : p - 1);
      m.Groups.push_back(p < 0 ? -1 : p - 1 + Eng.MatchLen(g));
    }
    out.push_back(m);
    f = Eng.ExecNext();
  }
  return out;
}

std::string Describe(const std::vector<TMatch>& v) {
  std::string s;
  for (const TMatch& m : v) {
    s += "[" + std::to_string(m.Start) + "," + std::to_string(m.End);
    for (int g : m.Groups) s += " " + std::to_string(g);
    s += "]";
  }
  return s;
}

TEST(ZelRegExprDiff, AgreesWithPcre2) {
  // LEXAVO_REGEX_DIFF_SEED and LEXAVO_REGEX_DIFF_COUNT allow longer runs by hand.
  const char* seedEnv = std::getenv("LEXAVO_REGEX_DIFF_SEED");
  const char* countEnv = std::getenv("LEXAVO_REGEX_DIFF_COUNT");
  TGen gen(seedEnv ? uint32_t(std::strtoul(seedEnv, nullptr, 10)) : 20261214u);
  const int count = countEnv ? std::atoi(countEnv) : 4000;
  int compared = 0, patterns = 0, comparedLong = 0;
  for (int i = 0; i < count; ++i) {
    const std::string pat = gen.Pattern();
    // modifiers: none, i, m, or s off
    static const char* const kMods[] = {"", "i", "m", "-s"};
    static const uint32_t kPcreMods[] = {PCRE2_DOTALL, PCRE2_DOTALL | PCRE2_CASELESS, PCRE2_DOTALL | PCRE2_MULTILINE, 0};
    const int mode = i % 4;
    uint32_t mods = TRegExprA().Modifiers;
    TRegExprA::ParseModifiers(kMods[mode], mods);
    TRegExprA a;
    a.Modifiers = mods;
    a.SetExpression(pat);
    if (!a.Compile() || !a.IsValid) continue;  // our own rules refuse it (e.g. a repeat that may be empty)
    int err = 0;
    PCRE2_SIZE eoff = 0;
    pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pat.c_str()), pat.size(),
                                   kPcreMods[mode] | PCRE2_DOLLAR_ENDONLY, &err, &eoff, nullptr);
    if (!re) continue;
    uint32_t captures = 0;
    pcre2_pattern_info(re, PCRE2_INFO_CAPTURECOUNT, &captures);
    ++patterns;
    TRegExprA memo;  // remembers failed states from the first step on
    memo.Modifiers = mods;
    memo.MemoAfterSteps = 0;
    memo.SetExpression(pat);
    TRegExprW w;
    w.Modifiers = mods;
    w.StepBudget = 300000;
    w.SetExpression(std::u16string(pat.begin(), pat.end()));
    for (int k = 0; k < 8; ++k) {
      std::string s = gen.Subject();
      // PCRE2 has no line start after a line break that ends the subject
      if (mode == 2 && !s.empty() && s.back() == '\n') s.back() = 'a';
      const auto want = PcreAll(re, s);
      const auto gotA = OursAll(a, s, int(captures));
      const auto gotW = OursAll(w, std::u16string(s.begin(), s.end()), int(captures));
      const auto gotM = OursAll(memo, s, int(captures));
      ASSERT_EQ(Describe(gotM), Describe(want)) << "memo, mods '" << kMods[mode] << "' pattern '" << pat << "' subject '" << s << "'";
      ASSERT_EQ(Describe(gotA), Describe(want)) << "byte engine, mods '" << kMods[mode] << "' pattern '" << pat << "' subject '" << s << "'";
      ASSERT_EQ(Describe(gotW), Describe(want)) << "wide engine, mods '" << kMods[mode] << "' pattern '" << pat << "' subject '" << s << "'";
      ++compared;
    }
    // a long subject, where both engines build their search tables
    std::string longer;
    while (longer.size() < 400) longer += gen.Subject();
    if (mode == 2 && longer.back() == '\n') longer.back() = 'a';
    bool limited = false;
    const auto wantLong = PcreAll(re, longer, &limited);
    const auto gotLong = OursAll(w, std::u16string(longer.begin(), longer.end()), int(captures));
    // where one side stops at its own limit (PCRE2's match limit, our step budget)
    // there is nothing to compare
    if (!limited && !w.BudgetExceeded()) {
      ASSERT_EQ(Describe(gotLong), Describe(wantLong))
          << "wide engine, long subject, mods '" << kMods[mode] << "' pattern '" << pat << "'";
      ++comparedLong;
    }
    pcre2_code_free(re);
  }
  EXPECT_GT(patterns, count / 4);
  EXPECT_GT(compared, 2 * count);
  EXPECT_GT(comparedLong, count / 8);
}

#else

TEST(ZelRegExprDiff, AgreesWithPcre2) { GTEST_SKIP() << "PCRE2 not available"; }

#endif

}  // namespace
