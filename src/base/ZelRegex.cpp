/*
 * Runs regular-expression operations on UTF-8 texts, choosing for each call between a byte engine
 * and a UTF-16 engine. An operation sets up its engine, searches, and then calls Report, which
 * copies the outcome into the caller's status; only after that can Failed decide whether the
 * result is kept. On the wide path pattern and text go through ToWide, and pieces of text come
 * back through ToUtf8. The public overloads pass either null or the caller's status to one shared
 * implementation. TRegexWholeMatcher differs in keeping one compiled engine across calls.
 */
#include "ZelRegex.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "ZelBasic.h"
#include "ZelRegExprA.h"
#include "ZelRegExprW.h"

namespace {

// The result sets KeepCharsWhole on the byte engine: a text of ASCII bytes alone has no multi-byte
// characters that a match could split.
bool HasHighBytes(std::string_view S) {
  for (char c : S)
    if (uint8_t(c) >= 0x80) return true;
  return false;
}

// UTF-8 to UTF-16. A byte that begins no valid sequence becomes the lone code unit
// 0xDC00 + byte, so that the way back restores it exactly. ByteOfUnit, when given,
// receives the byte offset of every unit and, last, the text's length.
std::u16string ToWide(std::string_view S, std::vector<int32_t>* ByteOfUnit = nullptr) {
  std::u16string out;
  out.reserve(S.size());
  if (ByteOfUnit) {
    ByteOfUnit->clear();
    ByteOfUnit->reserve(S.size() + 1);
  }
  size_t i = 0;
  while (i < S.size()) {
    size_t used = 0;
    uint32_t cp = UTF8DecodeChar(S, i, used);
    // A genuine NUL takes one byte below 0x80 and so passes; a zero that claims several bytes does
    // not.
    const bool invalid = used == 0 || (used == 1 && uint8_t(S[i]) >= 0x80) || (used > 1 && cp == 0);
    if (invalid) {
      // Only one byte is consumed, so the byte after it gets its own chance to begin a sequence. A
      // stray 0xE9 becomes 0xDCE9.
      cp = 0xDC00 + uint8_t(S[i]);
      used = 1;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // Both halves of a pair point at the character's first byte, which keeps ByteOfUnit exactly
      // one entry per unit.
      if (ByteOfUnit) {
        ByteOfUnit->push_back(int32_t(i));
        ByteOfUnit->push_back(int32_t(i));
      }
      // U+1F600 less 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00.
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      if (ByteOfUnit) ByteOfUnit->push_back(int32_t(i));
      out.push_back(char16_t(cp));
    }
    i += used;
  }
  // The extra entry lets an empty match at the very end be mapped too; without it PosImpl would
  // index past the list.
  if (ByteOfUnit) ByteOfUnit->push_back(int32_t(S.size()));
  return out;
}

std::string ToUtf8(std::u16string_view W) {
  std::string out;
  out.reserve(W.size());
  for (size_t i = 0; i < W.size(); ++i) {
    uint32_t c = W[i];
    // The pair test must come before the test for kept bytes, because the low half of a real pair
    // can also lie in 0xDC80-0xDCFF.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < W.size() && W[i + 1] >= 0xDC00 && W[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(W[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      out.push_back(char(c - 0xDC00));  // a byte kept from an invalid sequence
      continue;
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Lone surrogates outside 0xDC80-0xDCFF also end up here and are written in the three-byte
      // form.
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// One engine set up for one operation.
template <class TEngine>
void Setup(TEngine& E, const typename TEngine::TString& Pattern, bool CaseSensitive, const TRegexStatus* St) {
  if (St) {
    E.Language = St->Language;
    // At least one step is passed even when the shared budget is spent, because 0 would mean the
    // engine's default. The engine then stops almost at once and reports the budget error.
    E.StepBudget = St->Budget ? std::max<int64_t>(1, St->Budget->Left()) : St->StepBudget;
  }
  E.SetModifier(1, !CaseSensitive);
  E.SetExpression(Pattern);
}

// Call it after the search, since the step count and the budget flag are read from the engine. The
// steps are also spent from the shared budget here, so calling it twice for one search would
// charge them twice.
template <class TEngine>
void Report(const TEngine& E, TRegexStatus* St) {
  if (!St) return;
  St->BudgetExceeded = E.BudgetExceeded();
  St->StepsTaken = E.StepsTaken();
  if (St->Budget) St->Budget->Spend(St->StepsTaken, St->BudgetExceeded);
  St->Failed = St->BudgetExceeded || !E.HasProgram() || !E.IsValid;
  if (!E.IsValid) {
    St->ErrorCode = E.LastErrorCode;
    St->ErrorText = E.LastErrorText;
  } else {
    // Written on success as well, so that a status reused for a second operation does not keep the
    // error of the first.
    St->ErrorCode = 0;
    St->ErrorText.clear();
  }
}

bool Wide(const std::string& Pattern) { return NeedsWideRegex(Pattern); }

// ---- the operations, generic over the engine's text type

template <class TEngine>
typename TEngine::TString ReplaceIn(TEngine& E, const typename TEngine::TString& Text,
                                    const typename TEngine::TString& Replacement) {
  using S = typename TEngine::TString;
  // Builds the result from the gaps between matches and the expanded replacements; from is the end
  // of the last match. For "a1b2" with \d replaced by "#", it appends "a", "#", "b", "#" and ends
  // with from at 4, so no tail is left. Matches must come in ascending order without overlap,
  // because start - from is unsigned.
  S out;
  size_t from = 0;
  bool found = E.Exec(Text);
  while (found) {
    const size_t start = size_t(E.MatchPos(0) - 1);
    out.append(Text, from, start - from);
    out += E.Substitute(Replacement);
    from = start + size_t(E.MatchLen(0));
    found = E.ExecNext();
  }
  if (from < Text.size()) out.append(Text, from, S::npos);
  return out;
}

// Fn gets no arguments: it reads the current match from the engine it has captured, and returns
// false to end the walk early.
template <class TEngine, class F>
void ForEachMatch(TEngine& E, const typename TEngine::TString& Text, F&& Fn) {
  bool found = E.Exec(Text);
  while (found) {
    if (!Fn()) return;
    found = E.ExecNext();
  }
}

std::string ReplaceImpl(const std::string& Text, const std::string& Pattern, const std::string& Replacement,
                        TRegexStatus* St) {
  const bool cs = St ? St->CaseSensitive : true;
  // The replacement takes part in the choice, because both strings must be in the engine's text
  // type. An ASCII pattern with "é" as its replacement therefore runs on the wide engine.
  if (Wide(Pattern + Replacement)) {
    TRegExprW e;
    Setup(e, ToWide(Pattern), cs, St);
    e.KeepCharsWhole = true;
    std::string r = ToUtf8(ReplaceIn(e, ToWide(Text), ToWide(Replacement)));
    Report(e, St);
    return r;
  }
  TRegExprA e;
  Setup(e, Pattern, cs, St);
  e.KeepCharsWhole = HasHighBytes(Text);
  std::string r = ReplaceIn(e, Text, Replacement);
  Report(e, St);
  return r;
}

// Positions (0-based) and lengths of all matches; the texts are cut out afterwards
// into a list of the right size, so that no text moves while the list grows.
template <class TEngine>
std::vector<std::pair<int32_t, int32_t>> MatchSpans(TEngine& E, const typename TEngine::TString& Text) {
  std::vector<std::pair<int32_t, int32_t>> spans;
  ForEachMatch(E, Text, [&] {
    spans.emplace_back(E.MatchPos(0) - 1, E.MatchLen(0));
    return true;
  });
  return spans;
}

TStrArray FindAllImpl(const std::string& Text, const std::string& Pattern, TRegexStatus* St) {
  const bool cs = St ? St->CaseSensitive : true;
  TStrArray out;
  if (Wide(Pattern)) {
    TRegExprW e;
    Setup(e, ToWide(Pattern), cs, St);
    e.KeepCharsWhole = true;
    const std::u16string w = ToWide(Text);
    const auto spans = MatchSpans(e, w);
    Report(e, St);
    // Without a status a stopped search cannot be reported, and the matches found up to then are
    // returned.
    if (St && St->Failed) return out;
    out.reserve(spans.size());
    for (const auto& [p, n] : spans) out.push_back(ToUtf8(std::u16string_view(w).substr(size_t(p), size_t(n))));
    return out;
  }
  TRegExprA e;
  Setup(e, Pattern, cs, St);
  e.KeepCharsWhole = HasHighBytes(Text);
  const auto spans = MatchSpans(e, Text);
  Report(e, St);
  if (St && St->Failed) return out;
  out.reserve(spans.size());
  for (const auto& [p, n] : spans) out.emplace_back(Text, size_t(p), size_t(n));
  return out;
}

// Reads the groups by expanding "$1", "$2" and so on for each match. With FirstGroupOnly every
// match adds one entry, even an empty one, so entries and matches stay in step. Otherwise the
// first empty group ends the match's list: (a)(x?)(b) on "ab" gives just "a", because group 2 is
// empty and group 3 is not reached.
template <class TEngine, class Conv>
void SubMatchesIn(TEngine& E, const typename TEngine::TString& Text, bool FirstGroupOnly, TStrArray& Out,
                  Conv&& ToText) {
  using S = typename TEngine::TString;
  auto ref = [](int g) {
    std::string t = "$" + std::to_string(g);
    // Copying character by character widens the ASCII digits for the UTF-16 engine and works
    // unchanged for the byte engine.
    return S(t.begin(), t.end());
  };
  ForEachMatch(E, Text, [&] {
    if (FirstGroupOnly) {
      Out.push_back(ToText(E.Substitute(ref(1))));
      return true;
    }
    for (int g = 1;; ++g) {
      S t = E.Substitute(ref(g));
      if (t.empty()) break;
      Out.push_back(ToText(t));
    }
    return true;
  });
}

TStrArray SubMatchesImpl(const std::string& Text, const std::string& Pattern, bool FirstGroupOnly,
                         TRegexStatus* St) {
  const bool cs = St ? St->CaseSensitive : true;
  TStrArray out;
  if (Wide(Pattern)) {
    TRegExprW e;
    Setup(e, ToWide(Pattern), cs, St);
    e.KeepCharsWhole = true;
    SubMatchesIn(e, ToWide(Text), FirstGroupOnly, out, [](const std::u16string& t) { return ToUtf8(t); });
    Report(e, St);
  } else {
    TRegExprA e;
    Setup(e, Pattern, cs, St);
    e.KeepCharsWhole = HasHighBytes(Text);
    SubMatchesIn(e, Text, FirstGroupOnly, out, [](const std::string& t) { return t; });
    Report(e, St);
  }
  // The groups were appended while the search was still running, so a late failure has to remove
  // them again.
  if (St && St->Failed) out.clear();
  return out;
}

int32_t PosImpl(const std::string& Text, const std::string& Pattern, TRegexStatus* St) {
  const bool cs = St ? St->CaseSensitive : true;
  if (Wide(Pattern)) {
    TRegExprW e;
    Setup(e, ToWide(Pattern), cs, St);
    e.KeepCharsWhole = true;
    std::vector<int32_t> byteOf;
    const std::u16string w = ToWide(Text, &byteOf);
    int32_t r = 0;
    // The match position counts units from 1, the result counts bytes from 1. In "éü" the pattern
    // "ü" matches at unit 2; entry 1 of byteOf is 2, so the result is 3.
    if (e.Exec(w)) r = byteOf[size_t(e.MatchPos(0) - 1)] + 1;
    Report(e, St);
    return St && St->Failed ? 0 : r;
  }
  TRegExprA e;
  Setup(e, Pattern, cs, St);
  e.KeepCharsWhole = HasHighBytes(Text);
  int32_t r = e.Exec(Text) ? e.MatchPos(0) : 0;
  Report(e, St);
  return St && St->Failed ? 0 : r;
}

bool WholeImpl(const std::string& Text, const std::string& Pattern, bool CaseSensitive, TRegexStatus* St) {
  if (Wide(Pattern)) {
    TRegExprW e;
    Setup(e, ToWide(Pattern), CaseSensitive, St);
    e.KeepCharsWhole = true;
    const std::u16string w = ToWide(Text);
    // No anchors are added to the pattern: the first match found must itself begin at 1 and cover
    // the text, and no later match is tried. An empty text passes when the pattern matches the
    // empty string.
    bool r = e.Exec(w) && e.MatchPos(0) == 1 && size_t(e.MatchLen(0)) == w.size();
    Report(e, St);
    return r && !(St && St->Failed);
  }
  TRegExprA e;
  Setup(e, Pattern, CaseSensitive, St);
  e.KeepCharsWhole = HasHighBytes(Text);
  bool r = e.Exec(Text) && e.MatchPos(0) == 1 && size_t(e.MatchLen(0)) == Text.size();
  Report(e, St);
  return r && !(St && St->Failed);
}

bool AtEndImpl(const std::string& Text, const std::string& Pattern, TRegexStatus* St) {
  const bool cs = St ? St->CaseSensitive : true;
  if (St) {
    // The return for an empty text skips Report, so results of an earlier call are cleared here
    // first.
    St->Failed = St->BudgetExceeded = false;
    St->ErrorCode = 0;
    St->ErrorText.clear();
  }
  if (Text.empty()) return false;
  bool r = false;
  if (Wide(Pattern)) {
    TRegExprW e;
    Setup(e, ToWide(Pattern), cs, St);
    e.KeepCharsWhole = true;
    const std::u16string w = ToWide(Text);
    const int64_t end = int64_t(w.size()) + 1;
    ForEachMatch(e, w, [&] {
      r = int64_t(e.MatchPos(0)) + e.MatchLen(0) == end;
      return !r;
    });
    Report(e, St);
  } else {
    TRegExprA e;
    Setup(e, Pattern, cs, St);
    e.KeepCharsWhole = HasHighBytes(Text);
    // One past the last byte, as positions count from 1. In "ab12" the pattern \d+ matches at 3
    // with length 2, and 3 + 2 equals 4 + 1.
    const int64_t end = int64_t(Text.size()) + 1;
    ForEachMatch(e, Text, [&] {
      r = int64_t(e.MatchPos(0)) + e.MatchLen(0) == end;
      // Stops at the first match that reaches the end; otherwise a later match would overwrite r.
      return !r;
    });
    Report(e, St);
  }
  return r && !(St && St->Failed);
}

}  // namespace

bool NeedsWideRegex(const std::string& Pattern) {
  for (char ch : Pattern) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers.
    const uint8_t b = uint8_t(ch);
    if (b == 9 || b == 10 || b == 13 || b == 0x1A || (b >= 0x20 && b <= 0x7F)) continue;
    return true;
  }
  return false;
}

std::string RegexReplace(const std::string& Text, const std::string& Pattern, const std::string& Replacement) {
  return ReplaceImpl(Text, Pattern, Replacement, nullptr);
}
std::string RegexReplace(const std::string& Text, const std::string& Pattern, const std::string& Replacement,
                         TRegexStatus& Status) {
  std::string r = ReplaceImpl(Text, Pattern, Replacement, &Status);
  // A stopped search leaves a partly replaced text in r, so the caller gets the original back. The
  // overload without a status returns what was built.
  return Status.Failed ? Text : r;
}

TStrArray RegexFindAll(const std::string& Text, const std::string& Pattern) {
  return FindAllImpl(Text, Pattern, nullptr);
}
TStrArray RegexFindAll(const std::string& Text, const std::string& Pattern, TRegexStatus& Status) {
  return FindAllImpl(Text, Pattern, &Status);
}

TStrArray RegexSubMatches(const std::string& Text, const std::string& Pattern, bool FirstGroupOnly) {
  return SubMatchesImpl(Text, Pattern, FirstGroupOnly, nullptr);
}
TStrArray RegexSubMatches(const std::string& Text, const std::string& Pattern, bool FirstGroupOnly,
                          TRegexStatus& Status) {
  return SubMatchesImpl(Text, Pattern, FirstGroupOnly, &Status);
}

int32_t RegexPos(const std::string& Text, const std::string& Pattern) {
  return PosImpl(Text, Pattern, nullptr);
}
int32_t RegexPos(const std::string& Text, const std::string& Pattern, TRegexStatus& Status) {
  return PosImpl(Text, Pattern, &Status);
}

bool RegexMatchesWhole(const std::string& Text, const std::string& Pattern, bool CaseSensitive) {
  return WholeImpl(Text, Pattern, CaseSensitive, nullptr);
}
bool RegexMatchesWhole(const std::string& Text, const std::string& Pattern, bool CaseSensitive,
                       TRegexStatus& Status) {
  return WholeImpl(Text, Pattern, CaseSensitive, &Status);
}

bool RegexMatchesAtEnd(const std::string& Text, const std::string& Pattern) {
  return AtEndImpl(Text, Pattern, nullptr);
}
bool RegexMatchesAtEnd(const std::string& Text, const std::string& Pattern, TRegexStatus& Status) {
  return AtEndImpl(Text, Pattern, &Status);
}

bool RegexCheck(const std::string& Pattern, std::string& ErrorText, bool CaseSensitive, int32_t Language) {
  bool ok;
  if (Wide(Pattern)) {
    TRegExprW e;
    e.Language = Language;
    e.SetModifier(1, !CaseSensitive);
    e.SetExpression(ToWide(Pattern));
    // Both conditions are needed to agree with Report, which counts a pattern with a recorded
    // error as failed even if it compiled.
    ok = e.Compile() && e.IsValid;
    ErrorText = e.IsValid ? std::string() : e.LastErrorText;
  } else {
    TRegExprA e;
    e.Language = Language;
    e.SetModifier(1, !CaseSensitive);
    e.SetExpression(Pattern);
    ok = e.Compile() && e.IsValid;
    ErrorText = e.IsValid ? std::string() : e.LastErrorText;
  }
  return ok;
}

// Creates exactly one of the two engines, and Matches tells them apart by testing FW. The local
// status only carries the step budget into Setup. Compiling here lets Valid answer before any text
// is given.
TRegexWholeMatcher::TRegexWholeMatcher(const std::string& Pattern, bool CaseSensitive, int64_t StepBudget) {
  TRegexStatus st;
  st.StepBudget = StepBudget;
  if (Wide(Pattern)) {
    FW = std::make_unique<TRegExprW>();
    Setup(*FW, ToWide(Pattern), CaseSensitive, &st);
    FW->KeepCharsWhole = true;
    FValid = FW->Compile() && FW->IsValid;
  } else {
    FA = std::make_unique<TRegExprA>();
    Setup(*FA, Pattern, CaseSensitive, &st);
    FValid = FA->Compile() && FA->IsValid;
  }
}

// Defined here because the header only declares the engine classes, while unique_ptr needs the
// complete types to delete them.
TRegexWholeMatcher::~TRegexWholeMatcher() = default;

bool TRegexWholeMatcher::Matches(const std::string& Text) {
  if (!FValid) return false;
  TRegexStatus st;
  bool r;
  if (FW) {
    const std::u16string w = ToWide(Text);
    r = FW->Exec(w) && FW->MatchPos(0) == 1 && size_t(FW->MatchLen(0)) == w.size();
    Report(*FW, &st);
  } else {
    // Set anew for each text, since the engine is reused and the previous text may have been pure
    // ASCII.
    FA->KeepCharsWhole = HasHighBytes(Text);
    r = FA->Exec(Text) && FA->MatchPos(0) == 1 && size_t(FA->MatchLen(0)) == Text.size();
    Report(*FA, &st);
  }
  return r && !st.Failed;
}
