#include "WordCounter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "SprResGlobal.h"
#include "ZelBasic.h"
#include "ZelRegex.h"
#include "ZelDisplayWidth.h"
#include "ZelDocBuffers.h"

const char* const CounterDefaultExcludeChars =
    ".?!:,;-_―\"'’‘“”„§€$£%&—/\\⁄()[]{}+*~#´`^°•…=<>«»–|0123456789";

namespace {

// ---------------------------------------------------------------- regular expressions

struct TRegexRun {
  bool Ok = true;
  std::string Error;
  TStrArray Items;
};

TRegexRun RegexCollect(const std::string& Text, const std::string& Pattern, bool Groups,
                       TRegexBudget& Budget) {
  TRegexRun r;
  TRegexStatus st;
  st.Budget = &Budget;
  Budget.Allow(int64_t(Text.size()));
  r.Items = Groups ? RegexSubMatches(Text, Pattern, false, st) : RegexFindAll(Text, Pattern, st);
  if (st.Failed || st.ErrorCode != 0) {
    r.Ok = false;
    r.Error = st.ErrorText.empty() ? std::string("invalid regular expression") : st.ErrorText;
    r.Items.clear();
  }
  return r;
}

bool CheckFilterPattern(const std::string& Pattern, bool CaseSensitive, std::string& Error) {
  if (Pattern.empty()) return true;
  std::string err;
  if (RegexCheck(Pattern, err, CaseSensitive)) return true;
  Error = err.empty() ? std::string("invalid regular expression") : err;
  return false;
}

std::string JoinCRLF(const TStrArray& Items) {
  std::string out;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i) out += "\r\n";
    out += Items[i];
  }
  return out;
}

// An error of the pattern of a setting, named by the setting's caption (a program
// text): "caption: error".
std::string SettingError(int32_t ProgText, const std::string& Error) {
  std::string caption = SprResString(SprResFrameworkCount + ProgText);
  while (!caption.empty() && (caption.back() == ':' || caption.back() == ' ')) caption.pop_back();
  return caption.empty() ? Error : caption + ": " + Error;
}

// The program texts that caption the three result filters, in the order of the options.
constexpr int32_t FilterCaptions[3] = {107, 108, 109};

const char* const kSmallSharpS = "\xC3\x9F";    // ß
const char* const kCapitalSharpS = "\xE1\xBA\x9E";  // ẞ

// The case merging of the counter as a fold of pieces of Text: "ß" becomes "SS"
// (option 69) or the capital "ẞ", everything is upper-cased, and with option 70 the
// capital sharp s is counted as "ß" again. The sharp-s steps apply only when Text
// holds a "ß" at all. Key receives a name of the fold: folds of the same name fold alike.
TCountFold CounterCaseFold(std::string_view Text, const TCounterOptions& Opt, std::string& Key) {
  const bool sharpS = ::memmem(Text.data(), Text.size(), kSmallSharpS, 2) != nullptr;
  const bool toSS = sharpS && Opt.ReplaceCapitalSharpS;
  const bool toCapital = sharpS && !Opt.ReplaceCapitalSharpS;
  const bool backToSmall = toCapital && Opt.AlwaysCountSmallSharpS;
  Key = {static_cast<char>('0' + toSS), static_cast<char>('0' + toCapital), static_cast<char>('0' + backToSmall)};
  return [toSS, toCapital, backToSmall](std::string_view S) -> std::string {
    std::string t;
    if ((toSS || toCapital) && S.find(kSmallSharpS) != std::string_view::npos)
      t = UTF8UpperCase(ReplaceAll(S, kSmallSharpS, toSS ? "SS" : kCapitalSharpS));
    else
      t = UTF8UpperCase(S);
    if (backToSmall && t.find(kCapitalSharpS) != std::string::npos)
      t = ReplaceAll(t, kCapitalSharpS, kSmallSharpS);
    return t;
  };
}

TCountResult ErrorResult(const std::string& Text) {
  TCountResult r;
  r.MessageCaption = SprResString(8);
  r.Message = Text;
  r.MessageIsError = true;
  return r;
}

}  // namespace

// ---------------------------------------------------------------- TWordCounter

TWordCounter::TWordCounter() : GlobalErg(TIntStrArrayObj::Create()) {}

std::string FormatCounterPercent(int64_t Count, int64_t Base, int32_t Decimals,
                                 const std::string& DecimalSeparator) {
  Decimals = std::clamp<int32_t>(Decimals, 0, 18);
  double v = Base > 0 ? static_cast<double>(Count) / static_cast<double>(Base) * 100.0 : 0.0;
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, Decimals);
  std::string s(buf, res.ptr);
  size_t dot = s.find('.');
  if (dot != std::string::npos) s.replace(dot, 1, DecimalSeparator);
  return s + "%";
}

TCountResult TWordCounter::Count(const std::string& Input, const TCounterOptions& Opt) {
  return CountText(Input, nullptr, Opt);
}

TCountResult TWordCounter::Count(std::string&& Input, const TCounterOptions& Opt) {
  std::string own = std::move(Input);
  return CountText(own, &own, Opt);
}

TCountResult TWordCounter::CountText(const std::string& Input, std::string* Owned, const TCounterOptions& Opt) {
  // 1. Nothing to count.
  if (Input.empty()) {
    TCountResult r;
    r.MessageCaption = SprResString(1);
    r.Message = SprResString(1018);
    return r;
  }
  const int32_t n = Opt.CountType;
  const int32_t sorting = Opt.Sorting;
  const bool addAll = sorting == 5;

  // Patterns are checked before anything changes, so that an invalid one is
  // reported instead of silently emptying the result.
  std::string err;
  const std::string* filters[3] = {&Opt.OnlyStartingWith, &Opt.OnlyEndingWith, &Opt.OnlyContaining};
  for (int k = 0; k < 3; ++k)
    if (Opt.OnlyRegex && !CheckFilterPattern(*filters[k], Opt.OnlyCaseSensitive, err))
      return ErrorResult(SettingError(FilterCaptions[k], err));

  // Letter-group lists that would grow beyond any sane size are refused.
  auto tooLarge = [&](const std::string& Chars) -> bool {
    if (n < 2 || n > 3) return false;
    TStrArrayObj chars;
    chars.AddCharacters(Chars);
    return CombinedLetterGroupCount(chars.Count(), n) > MaxLetterGroupList;
  };
  auto tooLargeMessage = [&](const std::string& Chars) {
    TStrArrayObj chars;
    chars.AddCharacters(Chars);
    return ErrorResult(SprResString(422) + ": " + std::to_string(chars.Count()) + " (" +
                       std::to_string(CombinedLetterGroupCount(chars.Count(), n)) + " > " +
                       std::to_string(MaxLetterGroupList) + ")");
  };
  if (addAll && Opt.UseOnly && n != 0 && n != 7 && !Opt.CountPositions && tooLarge(Opt.OnlyChars))
    return tooLargeMessage(Opt.OnlyChars);
  if (!addAll && Opt.AddAllCountedChars && tooLarge(Opt.OnlyChars))
    return tooLargeMessage(Opt.OnlyChars);

  // The extraction and the result filters draw on one step budget: the command as a
  // whole stops when it is spent, whichever search spends it.
  TRegexBudget budget;
  auto failed = [&budget](const std::string& Message) {
    TCountResult r = ErrorResult(Message);
    r.MatchSteps = budget.Spent();
    return r;
  };

  // 2. Extraction. The text is only copied where a step changes it. The input box shows
  // what follows a NUL character, so that is counted too: the NUL becomes a control
  // character, which is no letter and separates words (the character walks end at a NUL).
  std::string_view text = Input;
  std::string changed;
  if (std::memchr(Input.data(), 0, Input.size()) != nullptr) {
    changed = Input;
    std::replace(changed.begin(), changed.end(), '\0', '\x01');
    text = changed;
  }
  if (Opt.UseRegex && !Opt.RegexExpr.empty()) {
    TRegexRun run = RegexCollect(changed.empty() ? Input : changed, Opt.RegexExpr, Opt.RegexBrackets, budget);
    if (!run.Ok) return failed(SettingError(85, run.Error));
    changed = JoinCRLF(run.Items);
    text = changed;
    if (Opt.RegexShowMatches && OnShowMatches) OnShowMatches(changed);
  }

  // 4. Character lists.
  std::string only = Opt.UseOnly ? Opt.OnlyChars : std::string();
  std::string exclude = Opt.UseExclude ? Opt.ExcludeChars : std::string();

  // 5.-6. Replacements.
  if (Opt.ReplaceUmlauts) {
    changed = ReplaceUmlauts(text, true);
    text = changed;
  }
  if (Opt.ReplaceAccents) {
    changed = FoldAccents(text);
    text = changed;
  }

  // 7.-8. Case merging and counting. Words and letter groups fold the case while
  // they walk the text; the rest (and texts the walk cannot fold) are folded first.
  // Words added to the result go into it straight away.
  // Regular-expression filters may stop the command half way: the old result must then
  // stay as it was, so the words are not added to it while they are counted.
  const bool mayStop = Opt.OnlyRegex && (!Opt.OnlyStartingWith.empty() || !Opt.OnlyEndingWith.empty() ||
                                         !Opt.OnlyContaining.empty());
  if (!GlobalErg) GlobalErg = TIntStrArrayObj::Create();
  // Cumulative word counts sorted by item keep the words they met for the next such count;
  // any other count lets them go.
  const bool mergeWords = n == 0 && Opt.CombineLowUp && !Opt.ResetCounter && !mayStop;
  const bool keepWords = mergeWords && sorting == 0;
  if (!keepWords) FKept.Clear();
  // The text counted is the command's own: the caller's text handed over, or a changed copy.
  const bool ownText = Owned != nullptr || (!changed.empty() && text.data() == changed.data());
  std::unique_ptr<TIntStrArrayObj> fresh;
  bool merged = false;
  if (Opt.CombineLowUp) {
    only = UTF8UpperCase(only);
    exclude = UTF8UpperCase(exclude);
    std::string foldKey;
    const TCountFold fold = CounterCaseFold(text, Opt, foldKey);
    if (mergeWords)
      merged = CountWordsFoldedInto(text, fold, exclude, only, *GlobalErg, sorting == 0, keepWords ? &FKept : nullptr,
                                    foldKey);
    else if (n == 0)
      fresh = CountWordsFolded(text, fold, exclude, only, ownText);
    else if (n != 7 && !Opt.CountPositions)
      fresh = CountLetterGroupsFolded(text, n, fold, exclude, only, Opt.CountBlanks, addAll);
    if (!fresh && !merged) {
      changed = fold(text);
      text = changed;
    }
  }
  if (!fresh && !merged) {
    if (n == 7)
      fresh = CountSyllables(text);
    else if (n == 0)
      fresh = CountWords(text, exclude, only);
    else if (Opt.CountPositions)
      fresh = CountLetterGroupsAtPositions(text, n, exclude, only, Opt.CountBlanks);
    else
      fresh = CountLetterGroups(text, n, exclude, only, Opt.CountBlanks, addAll);
  }
  // The new result: with filters that may stop the command it is built apart and takes
  // the place of the old one only at the end.
  std::unique_ptr<TIntStrArrayObj> apart;
  if (merged) {
    // The words went into the result while they were counted.
  } else if (Opt.ResetCounter) {
    // Without such filters the old result goes at once, as its memory may be needed.
    (mayStop ? apart : GlobalErg) = std::move(fresh);
  } else if (mayStop) {
    apart = std::make_unique<TIntStrArrayObj>(*GlobalErg);
    apart->Merge(*fresh);
  } else {
    GlobalErg->Merge(*fresh);
  }
  fresh.reset();
  TIntStrArrayObj& erg = apart ? *apart : *GlobalErg;
  // The items are copies: the text and its changed forms are done with.
  text = {};
  std::string().swap(changed);
  if (Owned) std::string().swap(*Owned);

  // 9. Total right after counting.
  const int64_t total = erg.Sum();

  // 10. Listed characters that did not occur.
  if (sorting != 5 && Opt.AddAllCountedChars) {
    TStrArrayObj chars;
    chars.AddCharacters(Opt.OnlyChars);
    if (n == 1)
      erg.AddMissing(0, chars);
    else
      erg.AddMissing(0, *CombineLetterGroups(chars, n));
  }

  // A replacing count looks nothing up in its new result any more: its index goes
  // before the sort and the table need their room (a later lookup makes it again).
  if (Opt.ResetCounter) erg.ReleaseIndex();

  // 11. Sorting.
  switch (sorting) {
    case 0: erg.SortByStrAsc(); break;
    case 1: erg.SortByStrDesc(); break;
    case 2: erg.SortByIntAsc(); break;
    case 3: erg.SortByIntDesc(); break;
    default: break;
  }

  // 12. Zero-count groups of the only list.
  if (sorting == 5 && !Opt.AddAllCountedChars) erg.DeleteBelow(1);

  // 13. Minimum frequency.
  if (Opt.MinIsPercent) {
    double p = Opt.MinFrequencyPercent;
    if (p > 0) {
      double m = std::ceil(static_cast<double>(erg.Sum()) * p / 100.0);
      int32_t mi = m >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(m);
      erg.DeleteBelow(mi);
    }
  } else if (Opt.MinFrequencyAbsolute > 0) {
    erg.DeleteBelow(Opt.MinFrequencyAbsolute);
  }

  // 14. Filters (patterns already checked). Searches that spend what is left of the
  // budget stop the command, named by the filter's setting.
  using TKeep = bool (TIntStrArrayObj::*)(const std::string&, bool, bool, std::string*, TRegexBudget*);
  const TKeep keeps[3] = {&TIntStrArrayObj::KeepStartingWith, &TIntStrArrayObj::KeepEndingWith,
                          &TIntStrArrayObj::KeepContaining};
  for (int k = 0; k < 3; ++k) {
    if (filters[k]->empty()) continue;
    // Called through a copy: GCC's bounds check misreads a call through an element of an
    // array of member function pointers and reports an index far out of range.
    const TKeep keep = keeps[k];
    if (!(erg.*keep)(*filters[k], Opt.OnlyCaseSensitive, Opt.OnlyRegex, &err, &budget))
      return failed(SettingError(FilterCaptions[k], err.empty() ? std::string("?") : err));
  }

  // 15. Minimum length.
  if (Opt.MinLength > 1) erg.DeleteShorterThan(Opt.MinLength);

  if (apart) GlobalErg = std::move(apart);
  GlobalErgTotal = total;

  // 16. The table. A long list counted afresh leaves large freed blocks (the
  // counting index, the sort keys) inside the heap: they go back to the system
  // before the table text takes its room. What a replacing count kept for sorting
  // the next cumulative one is not needed either.
  if (Opt.ResetCounter) GlobalErg->ForgetSortKeys();
#ifdef __GLIBC__
  if (Opt.ResetCounter && GlobalErg->Count() >= 100'000) malloc_trim(0);
#endif
  TCountResult r;
  r.Counted = true;
  FShownOpt = Opt;
  FShownCaption = Opt.ShowTotal ? SprResString(390) : std::string();
  FShown = true;
  r.OutputText = Ausgabe(Opt, FShownCaption);
  r.MatchSteps = budget.Spent();
  return r;
}

namespace {

// Width of a cell in characters, as the table writer counts them (UTF8DisplayWidth).
// Cells of plain ASCII without NUL and of well-formed characters of two bytes that are
// neither wide nor combining (the letters of most European languages) are counted here, eight
// bytes at a time: each such character is one byte that is no continuation byte. A cell with
// anything else is counted by UTF8DisplayWidth.
inline int64_t CellWidth(std::string_view S) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const char* p = S.data();
  const size_t n = S.size();
  int64_t continuation = 0;
  uint64_t carry = 0;  // a lead byte at the end of the last word: its continuation comes first
  size_t i = 0;
  // Judges the bytes of x that Valid marks (the others are zeros beyond the cell).
  auto word = [&](uint64_t x, uint64_t valid) {
    auto hasZero = [&](uint64_t y) { return ((y - kOnes) & ~y & kHigh & valid) != 0; };
    const uint64_t high = x & kHigh;
    const uint64_t cont = high & ~(x << 1);             // 10xxxxxx
    const uint64_t lead = high & (x << 1) & ~(x << 2);  // 110xxxxx
    const uint64_t longer = high & (x << 1) & (x << 2);  // 111xxxxx
    const uint64_t pairs = x & 0xFEFEFEFEFEFEFEFEull;
    // No NUL, no lead of a longer character, each lead followed by one continuation byte
    // (a lead at the end of x by the first byte of the next), none of C0 and C1 (no
    // character of their own) or CC and CD (combining marks).
    const bool ok = longer == 0 && ((lead << 8) | carry) == cont && !hasZero(x) &&
                    !hasZero(pairs ^ 0xC0C0C0C0C0C0C0C0ull) && !hasZero(pairs ^ 0xCCCCCCCCCCCCCCCCull);
    carry = lead >> 56;
    continuation += static_cast<int64_t>(((cont >> 7) * kOnes) >> 56);  // one bit per byte: their sum
    return ok;
  };
  for (; i + 8 <= n; i += 8)
    if (!word(docbuf::Load64(p + i), ~uint64_t{0})) return UTF8DisplayWidth(S);
  if (i < n) {
    const size_t rest = n - i;
    uint64_t x = 0;
    if (n >= 8)
      x = docbuf::Load64(p + n - 8) >> (8 * (8 - rest));
    else
      std::memcpy(&x, p + i, rest);
    if (!word(x, (uint64_t{1} << (8 * rest)) - 1)) return UTF8DisplayWidth(S);
  }
  if (carry != 0) return UTF8DisplayWidth(S);
  return static_cast<int64_t>(n) - continuation;
}

// Copies N bytes from S to D, writing and reading none beyond them: a few loads and stores
// for short texts.
inline void CopyBytes(char* D, const char* S, size_t N) {
  if (N >= 8) {
    if (N > 16) {
      std::memcpy(D, S, N);
      return;
    }
    uint64_t a, b;
    std::memcpy(&a, S, 8);
    std::memcpy(&b, S + N - 8, 8);
    std::memcpy(D, &a, 8);
    std::memcpy(D + N - 8, &b, 8);
  } else if (N >= 4) {
    uint32_t a, b;
    std::memcpy(&a, S, 4);
    std::memcpy(&b, S + N - 4, 4);
    std::memcpy(D, &a, 4);
    std::memcpy(D + N - 4, &b, 4);
  } else if (N > 0) {
    D[0] = S[0];
    D[N / 2] = S[N / 2];
    D[N - 1] = S[N - 1];
  }
}

// The decimal digits of V written so that they end at End; returns where they begin.
inline char* PutNumberBefore(char* End, int64_t V) {
  uint64_t u = V < 0 ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V);
  do {
    *--End = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (V < 0) *--End = '-';
  return End;
}

inline std::string_view IntText(int64_t V, char (&Buf)[24]) {
  auto r = std::to_chars(Buf, Buf + sizeof(Buf), V);
  return std::string_view(Buf, static_cast<size_t>(r.ptr - Buf));
}

// A percentage text and its width in characters.
struct TPercentText {
  std::string_view Text;
  int64_t Width = 0;
};

// The percentage texts of the small counts of one table, which a long list repeats a lot:
// made once, before the rows are, for 0 up to the largest such count of the list, and
// read by every part of the table at once.
class TPercentTable {
 public:
  static constexpr int32_t kDirect = 4096;
  TPercentTable(const TCounterOptions& Opt, int64_t Base, const TIntStrArrayObj& List)
      : FBase(Base), FDecimals(Opt.PercentDecimalPlaces), FSeparator(Opt.DecimalSeparator) {
    int32_t largest = -1;
    for (size_t i = 0, n = static_cast<size_t>(List.Count()); i < n; ++i) {
      const int32_t c = List.Item(i).Int;
      if (c > largest && c < kDirect) largest = c;
    }
    FEntries.reserve(static_cast<size_t>(largest + 1));
    for (int32_t c = 0; c <= largest; ++c) {
      const std::string t = Make(c);
      FEntries.push_back(TEntry{static_cast<uint32_t>(FTexts.size()), static_cast<uint32_t>(t.size()), CellWidth(t)});
      FTexts += t;
    }
  }
  std::string Make(int32_t Count) const { return FormatCounterPercent(Count, FBase, FDecimals, FSeparator); }
  // The texts of the counts 0 .. Direct() - 1.
  uint32_t Direct() const { return static_cast<uint32_t>(FEntries.size()); }
  TPercentText At(uint32_t Count) const {
    const TEntry& e = FEntries[Count];
    return {std::string_view(FTexts.data() + e.Off, e.Len), e.Width};
  }

 private:
  struct TEntry {
    uint32_t Off, Len;
    int64_t Width;
  };
  int64_t FBase;
  int32_t FDecimals;
  const std::string& FSeparator;
  std::string FTexts;  // the texts one after another
  std::vector<TEntry> FEntries;
};

// The percentage texts of one table for one part of it: the small counts from the shared
// table, the others made once each.
class TPercentTexts {
 public:
  explicit TPercentTexts(const TPercentTable& Table) : FTable(Table), FDirect(Table.Direct()) {}
  TPercentText Of(int32_t Count) {
    if (static_cast<uint32_t>(Count) < FDirect) return FTable.At(static_cast<uint32_t>(Count));
    return Other(Count);
  }

 private:
  __attribute__((noinline)) TPercentText Other(int32_t Count) {
    auto it = FOthers.find(Count);
    if (it == FOthers.end()) {
      std::string t = FTable.Make(Count);
      const int64_t w = CellWidth(t);
      it = FOthers.emplace(Count, std::make_pair(std::move(t), w)).first;
    }
    return {it->second.first, it->second.second};
  }
  const TPercentTable& FTable;
  const uint32_t FDirect;
  std::unordered_map<int32_t, std::pair<std::string, int64_t>> FOthers;
};

// Runs Part(0) .. Part(Parts - 1), each on a thread of its own but the last, which
// runs on the caller's; a part whose thread cannot be started runs there too. An
// exception of a part is passed on once all have ended.
template <class F>
void RunParts(size_t Parts, F&& Part) {
  std::vector<std::thread> threads;
  std::vector<std::exception_ptr> errors(Parts);
  auto guarded = [&](size_t P) {
    try {
      Part(P);
    } catch (...) {
      errors[P] = std::current_exception();
    }
  };
  size_t p = 0;
  for (; p + 1 < Parts; ++p) {
    try {
      threads.emplace_back(guarded, p);
    } catch (...) {
      break;
    }
  }
  for (; p < Parts; ++p) guarded(p);
  for (auto& t : threads) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace

// The result table as the plain-text table writer lays it out (first column left-aligned,
// the others right-aligned, two blanks between cells, every cell padded to its column's
// width, CR LF after each row), measured once: its rows are then written into rooms
// filled with blanks before, so that only the cells' own characters are written. A long
// list is measured in ranges of rows at once, and may be written so.
class TWordCounter::TTable {
 public:
  TTable(const TIntStrArrayObj& List, const TCounterOptions& Opt, int64_t Base, const std::string& TotalCaption)
      : FList(List), FNum(Opt.ShowNumber), FFreq(Opt.ShowFrequency), FTotal(Opt.ShowTotal),
        FPercent(Opt, Base, List) {
    const size_t n = static_cast<size_t>(List.Count());
    const size_t cells = 1 + (FNum ? 1 : 0) + (FFreq ? 1 : 0);
    const size_t parts = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), kMaxParts), 1,
                                            (n + kRowsPerPart - 1) / kRowsPerPart);
    FParts.resize(parts);
    for (size_t p = 0; p < parts; ++p) {
      FParts[p].Begin = n * p / parts;
      FParts[p].End = n * (p + 1) / parts;
    }
    // Widths of the columns and the bytes the cells add beyond their widths, each part
    // into its own fields (apart, so that no two threads write one cache line).
    struct alignas(64) TMeasure {
      int64_t Width[3] = {0, 0, 0};
      int64_t Extra = 0;
      int64_t PercentExtra = 0;
    };
    std::vector<TMeasure> measured(parts);
    FItemWidth.resize(n);
    RunParts(parts, [&](size_t P) {
      TPercentTexts percent(FPercent);
      int64_t w0 = 0, w1 = 0, w2 = 0, extra = 0, percentExtra = 0;
      int32_t low = 0, high = 0;
      for (size_t i = FParts[P].Begin; i < FParts[P].End; ++i) {
        const TIntStrArrayObjItem it = FList.Item(i);
        const int64_t w = std::min<int64_t>(CellWidth(it.Str), INT32_MAX);
        FItemWidth[i] = static_cast<uint8_t>(std::min<int64_t>(w, kWideItem));
        w0 = std::max(w0, w);
        extra += static_cast<int64_t>(it.Str.size()) - w;
        low = std::min(low, it.Int);
        high = std::max(high, it.Int);
        if (FFreq) {
          const TPercentText pc = percent.Of(it.Int);
          w2 = std::max(w2, pc.Width);
          const int64_t e = static_cast<int64_t>(pc.Text.size()) - pc.Width;
          extra += e;
          percentExtra = std::max(percentExtra, e);
        }
      }
      // The longest number is the largest or the smallest.
      char buf[24];
      if (FNum) w1 = static_cast<int64_t>(std::max(IntText(low, buf).size(), IntText(high, buf).size()));
      TMeasure& m = measured[P];
      m.Width[0] = w0;
      m.Width[1] = w1;
      m.Width[2] = w2;
      m.Extra = extra;
      m.PercentExtra = percentExtra;
    });
    int64_t cw[3] = {0, 0, 0};
    for (const TMeasure& m : measured) {
      cw[0] = std::max(cw[0], m.Width[0]);
      if (FNum) cw[1] = std::max(cw[1], m.Width[1]);
      if (FFreq) cw[FNum ? 2 : 1] = std::max(cw[FNum ? 2 : 1], m.Width[2]);
      FPercentExtra = std::max(FPercentExtra, m.PercentExtra);
    }
    if (FTotal) {
      char buf[24];
      FTotalCaption = TotalCaption;
      FTotalSum = std::string(IntText(List.Sum(), buf));
      FTotalCaptionWidth = std::min<int64_t>(CellWidth(FTotalCaption), INT32_MAX);
      cw[0] = std::max(cw[0], FTotalCaptionWidth);
      cw[1] = std::max<int64_t>(cw[1], static_cast<int64_t>(FTotalSum.size()));
    }
    std::copy(cw, cw + 3, FCw);
    auto lineOf = [&](size_t Cells) {
      int64_t l = 2 * static_cast<int64_t>(Cells - 1) + 2;
      for (size_t c = 0; c < Cells; ++c) l += FCw[c];
      return l;
    };
    FRowLine = lineOf(cells);
    FParts[0].Start = 0;
    for (size_t p = 0; p < parts; ++p)
      FParts[p].Bytes = static_cast<int64_t>(FParts[p].End - FParts[p].Begin) * FRowLine + measured[p].Extra;
    for (size_t p = 1; p < parts; ++p) FParts[p].Start = FParts[p - 1].Start + FParts[p - 1].Bytes;
    FRowsBytes = FParts.back().Start + FParts.back().Bytes;
    FTotalBytes = FTotal ? lineOf(3) + static_cast<int64_t>(FTotalCaption.size()) - FTotalCaptionWidth : 0;
  }

  int64_t Size() const { return FRowsBytes + FTotalBytes; }
  int64_t RowsBytes() const { return FRowsBytes; }
  size_t Rows() const { return static_cast<size_t>(FList.Count()); }
  const TPercentTable& Percent() const { return FPercent; }
  struct TPart {
    size_t Begin = 0, End = 0;  // rows
    int64_t Start = 0;          // where its text begins in the table's text
    int64_t Bytes = 0;
  };
  const std::vector<TPart>& Parts() const { return FParts; }
  // The most bytes row I takes.
  int64_t RowBound(size_t I) const {
    return FRowLine + static_cast<int64_t>(FList.Item(I).Str.size()) + FPercentExtra;
  }

  // Writes the rows from Row on, up to End, at Q, a room filled with blanks. With a Limit,
  // only as long as the next row surely fits before it. Returns where the rows end, with
  // Row at the first row not written.
  template <bool Limited>
  char* WriteRows(size_t& Row, size_t End, char* Q, const char* Limit, TPercentTexts& Percent) const {
    const int64_t cw0 = FCw[0], cw1 = FCw[1], cwPercent = FCw[FNum ? 2 : 1];
    for (; Row < End; ++Row) {
      const TIntStrArrayObjItem it = FList.Item(Row);
      if constexpr (Limited)
        if (Limit - Q < FRowLine + static_cast<int64_t>(it.Str.size()) + FPercentExtra) break;
      CopyBytes(Q, it.Str.data(), it.Str.size());
      Q += it.Str.size();
      const uint8_t w = FItemWidth[Row];
      Q += cw0 - (w != kWideItem ? w : std::min<int64_t>(CellWidth(it.Str), INT32_MAX));
      if (FNum) {
        Q += 2 + cw1;
        PutNumberBefore(Q, it.Int);
      }
      if (FFreq) {
        const TPercentText pc = Percent.Of(it.Int);
        Q += 2 + cwPercent - pc.Width;
        CopyBytes(Q, pc.Text.data(), pc.Text.size());
        Q += pc.Text.size();
      }
      Q[0] = '\r';
      Q[1] = '\n';
      Q += 2;
    }
    return Q;
  }
  // The total row (when the options ask for it) at Q, a room of TotalBytes() filled with blanks.
  int64_t TotalBytes() const { return FTotalBytes; }
  char* WriteTotal(char* Q) const {
    if (!FTotal) return Q;
    Put(Q, FTotalCaption);
    Q += FCw[0] - FTotalCaptionWidth + 2 + FCw[1] - static_cast<int64_t>(FTotalSum.size());
    Put(Q, FTotalSum);
    Q += 2 + FCw[2];
    Q[0] = '\r';
    Q[1] = '\n';
    return Q + 2;
  }

 private:
  // Rows are measured and written on up to four threads, in parts of at least 65536 rows:
  // more threads add more work (their start, the memory they share) than they save time.
  static constexpr size_t kRowsPerPart = 65536;
  static constexpr size_t kMaxParts = 4;
  // The width of each item's cell, in a byte: the rare wider cells are measured again.
  static constexpr uint8_t kWideItem = UINT8_MAX;
  static void Put(char*& Q, std::string_view S) {
    if (S.empty()) return;  // an empty view may hold no pointer at all
    std::memcpy(Q, S.data(), S.size());
    Q += S.size();
  }
  const TIntStrArrayObj& FList;
  zelblocks::TBlockVector<uint8_t> FItemWidth;
  bool FNum, FFreq, FTotal;
  TPercentTable FPercent;
  std::vector<TPart> FParts;
  int64_t FCw[3] = {0, 0, 0};
  int64_t FRowLine = 0;
  int64_t FPercentExtra = 0;  // the most bytes a percentage text has beyond its width
  int64_t FRowsBytes = 0, FTotalBytes = 0;
  std::string FTotalCaption, FTotalSum;
  int64_t FTotalCaptionWidth = 0;
};

void TWordCounter::GlobalErgAsStrArray2D(const TCounterOptions& Opt, TStrArray2D& Rows) const {
  Rows.clear();
  if (!GlobalErg) return;
  const int64_t base = Opt.OldBasis ? GlobalErgTotal : GlobalErg->Sum();
  const TPercentTable percentTable(Opt, base, *GlobalErg);
  TPercentTexts percent(percentTable);
  const size_t cells = 1 + (Opt.ShowNumber ? 1 : 0) + (Opt.ShowFrequency ? 1 : 0);
  Rows.resize(static_cast<size_t>(GlobalErg->Count()));
  size_t r = 0;
  char buf[24];
  for (const auto& it : GlobalErg->Items()) {
    TStrArray& row = Rows[r++];
    row.reserve(cells);
    row.emplace_back(it.Str);
    if (Opt.ShowNumber) row.emplace_back(IntText(it.Int, buf));
    if (Opt.ShowFrequency) row.emplace_back(percent.Of(it.Int).Text);
  }
}

// The table's text, made in one buffer of the exact size: a long list's ranges of rows
// are written at once, each into its own slice of it.
std::string TWordCounter::CountAusgabe(const TCounterOptions& Opt) const {
  return Ausgabe(Opt, Opt.ShowTotal ? SprResString(390) : std::string());
}

std::string TWordCounter::Ausgabe(const TCounterOptions& Opt, const std::string& TotalCaption) const {
  if (!GlobalErg || GlobalErg->Count() == 0) return std::string();
  const TTable table(*GlobalErg, Opt, Opt.OldBasis ? GlobalErgTotal : GlobalErg->Sum(), TotalCaption);
  const size_t size = static_cast<size_t>(table.Size());
  std::string out;
  // Room in steps of powers of two: the allocator keeps a block of a size it has given
  // back before at hand, so that the tables of cumulative counts, which grow a little each
  // time, mostly take room that is already in memory instead of new pages. (Tables of
  // hundreds of megabytes take just their room: twice the address space could be refused.)
  const bool stepped = size >= (size_t{2} << 20) && size <= (size_t{256} << 20);
  ReserveLargeString(out, stepped ? std::bit_ceil(size) - 64 : size, true);
  zelblocks::Populate(out.data(), size);
  out.resize(size, ' ');
  RunParts(table.Parts().size(), [&](size_t P) {
    const TTable::TPart& part = table.Parts()[P];
    TPercentTexts percent(table.Percent());
    size_t row = part.Begin;
    table.WriteRows<false>(row, part.End, out.data() + part.Start, nullptr, percent);
  });
  table.WriteTotal(out.data() + table.RowsBytes());
  return out;
}

void TWordCounter::ResetCounter() {
  if (GlobalErg) GlobalErg->Clear();
  FKept.Clear();
  FShown = false;
}

// The rows are written straight into the file writer's room where the file takes the
// text's bytes as they are (UTF-8), else into a piece of text that is converted; a piece
// holds about a megabyte of rows, or one row that is longer.
bool TWordCounter::SaveShownTable(const std::string& FileName, TEncodingID Encoding, bool WriteBOM,
                                  int64_t* Replaced) const {
  if (Replaced) *Replaced = 0;
  if (!FShown) return false;
  TTextFileWriter w(FileName, Encoding, WriteBOM, false, NoReplacement);
  if (GlobalErg && GlobalErg->Count() > 0) {
    const TTable table(*GlobalErg, FShownOpt, FShownOpt.OldBasis ? GlobalErgTotal : GlobalErg->Sum(),
                       FShownCaption);
    TPercentTexts percent(table.Percent());
    const bool room = w.GivesRoom();
    std::string piece;
    for (size_t row = 0, rows = table.Rows(); row < rows && w.IsOk();) {
      const size_t want = std::max<size_t>(TTextFileWriter::PieceSize, static_cast<size_t>(table.RowBound(row)));
      char* q = room ? w.GetRoom(want) : (piece.assign(want, ' '), piece.data());
      if (!q) break;
      if (room) std::memset(q, ' ', want);
      const size_t used = static_cast<size_t>(table.WriteRows<true>(row, rows, q, q + want, percent) - q);
      if (room) w.PutRoom(used);
      else w.Write(std::string_view(q, used));
    }
    if (table.TotalBytes() > 0 && w.IsOk()) {
      std::string total(static_cast<size_t>(table.TotalBytes()), ' ');
      table.WriteTotal(total.data());
      w.Write(total);
    }
  }
  const bool ok = w.Commit();
  if (Replaced) *Replaced = w.ReplacedCount();
  return ok;
}
