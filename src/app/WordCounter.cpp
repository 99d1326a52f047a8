#include "WordCounter.h"

#include <algorithm>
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
// holds a "ß" at all.
TCountFold CounterCaseFold(std::string_view Text, const TCounterOptions& Opt) {
  const bool sharpS = ::memmem(Text.data(), Text.size(), kSmallSharpS, 2) != nullptr;
  const bool toSS = sharpS && Opt.ReplaceCapitalSharpS;
  const bool toCapital = sharpS && !Opt.ReplaceCapitalSharpS;
  const bool backToSmall = toCapital && Opt.AlwaysCountSmallSharpS;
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
  // The text counted is the command's own: the caller's text handed over, or a changed copy.
  const bool ownText = Owned != nullptr || (!changed.empty() && text.data() == changed.data());
  std::unique_ptr<TIntStrArrayObj> fresh;
  bool merged = false;
  if (Opt.CombineLowUp) {
    only = UTF8UpperCase(only);
    exclude = UTF8UpperCase(exclude);
    const TCountFold fold = CounterCaseFold(text, Opt);
    if (n == 0 && !Opt.ResetCounter && !mayStop)
      merged = CountWordsFoldedInto(text, fold, exclude, only, *GlobalErg);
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
    if (!(erg.*keeps[k])(*filters[k], Opt.OnlyCaseSensitive, Opt.OnlyRegex, &err, &budget))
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
  r.OutputText = CountAusgabe(Opt);
  r.MatchSteps = budget.Spent();
  return r;
}

namespace {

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
    FEnds.reserve(static_cast<size_t>(largest + 2));
    FEnds.push_back(0);
    for (int32_t c = 0; c <= largest; ++c) {
      FTexts += Make(c);
      FEnds.push_back(static_cast<uint32_t>(FTexts.size()));
    }
  }
  // Count's text when it is in the table (else empty).
  std::string_view Direct(int32_t Count) const {
    if (Count < 0 || static_cast<size_t>(Count) + 1 >= FEnds.size()) return {};
    return std::string_view(FTexts).substr(FEnds[static_cast<size_t>(Count)],
                                            FEnds[static_cast<size_t>(Count) + 1] - FEnds[static_cast<size_t>(Count)]);
  }
  std::string Make(int32_t Count) const { return FormatCounterPercent(Count, FBase, FDecimals, FSeparator); }

 private:
  int64_t FBase;
  int32_t FDecimals;
  const std::string& FSeparator;
  std::string FTexts;           // the texts one after another
  std::vector<uint32_t> FEnds;  // where the text of each count begins, and the last ends
};

// The percentage texts of one table for one part of it: the small counts from the shared
// table, the others made once each.
class TPercentTexts {
 public:
  explicit TPercentTexts(const TPercentTable& Table) : FTable(Table) {}
  std::string_view Of(int32_t Count) {
    const std::string_view d = FTable.Direct(Count);
    if (!d.empty()) return d;
    auto it = FOthers.find(Count);
    if (it == FOthers.end()) it = FOthers.emplace(Count, FTable.Make(Count)).first;
    return it->second;
  }

 private:
  const TPercentTable& FTable;
  std::unordered_map<int32_t, std::string> FOthers;
};

// Width of a cell in characters: its length for plain ASCII without NUL, else
// the characters as the table writer counts them.
inline int64_t CellWidth(std::string_view S) {
  for (unsigned char c : S)
    if (c == 0 || c >= 0x80) return UTF8DisplayWidth(S);
  return static_cast<int64_t>(S.size());
}

inline std::string_view IntText(int64_t V, char (&Buf)[24]) {
  auto r = std::to_chars(Buf, Buf + sizeof(Buf), V);
  return std::string_view(Buf, static_cast<size_t>(r.ptr - Buf));
}

}  // namespace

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
    if (Opt.ShowFrequency) row.emplace_back(percent.Of(it.Int));
  }
}

namespace {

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

// The table as the plain-text table writer lays it out (first column left-aligned,
// the others right-aligned, two blanks between cells, every cell padded to its
// column's width, CR LF after each row), written into one buffer of the exact size.
// A long list is measured and written in ranges of rows at once, each range into
// its own slice of the buffer.
std::string TWordCounter::CountAusgabe(const TCounterOptions& Opt) const {
  if (!GlobalErg || GlobalErg->Count() == 0) return std::string();
  const auto& items = GlobalErg->Items();
  const int64_t base = Opt.OldBasis ? GlobalErgTotal : GlobalErg->Sum();
  const bool num = Opt.ShowNumber, freq = Opt.ShowFrequency, total = Opt.ShowTotal;
  const size_t cells = 1 + (num ? 1 : 0) + (freq ? 1 : 0);
  const std::string totalCaption = total ? SprResString(390) : std::string();
  char totalBuf[24];
  const std::string totalSum = total ? std::string(IntText(GlobalErg->Sum(), totalBuf)) : std::string();

  constexpr size_t kRowsPerPart = 32768;
  const size_t n = items.size();
  const size_t parts = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 8), 1,
                                          (n + kRowsPerPart - 1) / kRowsPerPart);
  struct TPart {
    size_t Begin = 0, End = 0;
    int64_t Width[3] = {0, 0, 0};
    int64_t Extra = 0;  // bytes of the part's cells beyond their widths
  };
  std::vector<TPart> part(parts);
  for (size_t p = 0; p < parts; ++p) {
    part[p].Begin = n * p / parts;
    part[p].End = n * (p + 1) / parts;
  }

  // Widths of the columns and the bytes the cells add beyond their widths.
  // The width of each item's cell for the second pass, in one byte: the rare wider
  // cells are measured again there.
  constexpr uint8_t kWideCell = UINT8_MAX;
  std::vector<uint8_t> strWidth(n);
  const TPercentTable percentTable(Opt, base, *GlobalErg);
  RunParts(parts, [&](size_t P) {
    TPart& pt = part[P];
    TPercentTexts percent(percentTable);
    char buf[24];
    for (size_t i = pt.Begin; i < pt.End; ++i) {
      const auto& it = items[i];
      const int64_t w = std::min<int64_t>(CellWidth(it.Str), INT32_MAX);
      strWidth[i] = static_cast<uint8_t>(std::min<int64_t>(w, kWideCell));
      pt.Width[0] = std::max(pt.Width[0], w);
      pt.Extra += static_cast<int64_t>(it.Str.size()) - w;
      size_t c = 1;
      if (num) pt.Width[c] = std::max<int64_t>(pt.Width[c], static_cast<int64_t>(IntText(it.Int, buf).size())), ++c;
      if (freq) {
        const std::string_view pc = percent.Of(it.Int);
        const int64_t pw = CellWidth(pc);
        pt.Width[c] = std::max(pt.Width[c], pw);
        pt.Extra += static_cast<int64_t>(pc.size()) - pw;
      }
    }
  });
  int64_t cw[3] = {0, 0, 0};
  for (const TPart& pt : part)
    for (int c = 0; c < 3; ++c) cw[c] = std::max(cw[c], pt.Width[c]);
  int64_t totalExtra = 0;
  if (total) {
    const int64_t w = std::min<int64_t>(CellWidth(totalCaption), INT32_MAX);
    cw[0] = std::max(cw[0], w);
    totalExtra = static_cast<int64_t>(totalCaption.size()) - w;
    cw[1] = std::max<int64_t>(cw[1], static_cast<int64_t>(totalSum.size()));
  }
  auto lineOf = [&](size_t Cells) {
    int64_t l = 2 * static_cast<int64_t>(Cells - 1) + 2;
    for (size_t c = 0; c < Cells; ++c) l += cw[c];
    return l;
  };
  const int64_t rowLine = lineOf(cells);
  std::vector<int64_t> partStart(parts + 1, 0);
  for (size_t p = 0; p < parts; ++p)
    partStart[p + 1] = partStart[p] + static_cast<int64_t>(part[p].End - part[p].Begin) * rowLine + part[p].Extra;
  const int64_t size = partStart[parts] + (total ? lineOf(3) + totalExtra : 0);

  std::string out;
  ReserveLargeString(out, static_cast<size_t>(size));
  out.resize(static_cast<size_t>(size));
  // Writes rows from Q on; returns where it stopped.
  struct TWriter {
    char* Q;
    const int64_t* Cw;
    void Put(std::string_view S) {
      if (S.empty()) return;  // an empty view may hold no pointer at all
      std::memcpy(Q, S.data(), S.size());
      Q += S.size();
    }
    void Blanks(int64_t N) {
      if (N <= 0) return;
      std::memset(Q, ' ', static_cast<size_t>(N));
      Q += N;
    }
    void Right(std::string_view S, int64_t Width, int64_t Column) {
      *Q++ = ' ';
      *Q++ = ' ';
      Blanks(Cw[Column] - Width);
      Put(S);
    }
  };
  RunParts(parts, [&](size_t P) {
    TWriter w{out.data() + partStart[P], cw};
    TPercentTexts percent(percentTable);
    char buf[24];
    for (size_t i = part[P].Begin; i < part[P].End; ++i) {
      const auto& it = items[i];
      w.Put(it.Str);
      w.Blanks(cw[0] - (strWidth[i] != kWideCell ? strWidth[i] : std::min<int64_t>(CellWidth(it.Str), INT32_MAX)));
      size_t c = 1;
      if (num) {
        const std::string_view t = IntText(it.Int, buf);
        w.Right(t, static_cast<int64_t>(t.size()), static_cast<int64_t>(c++));
      }
      if (freq) {
        const std::string_view pc = percent.Of(it.Int);
        w.Right(pc, CellWidth(pc), static_cast<int64_t>(c));
      }
      *w.Q++ = '\r';
      *w.Q++ = '\n';
    }
  });
  if (total) {
    TWriter w{out.data() + partStart[parts], cw};
    w.Put(totalCaption);
    w.Blanks(cw[0] - CellWidth(totalCaption));
    w.Right(totalSum, static_cast<int64_t>(totalSum.size()), 1);
    w.Right(std::string_view(), 0, 2);
    *w.Q++ = '\r';
    *w.Q++ = '\n';
  }
  return out;
}

void TWordCounter::ResetCounter() {
  if (GlobalErg) GlobalErg->Clear();
}
