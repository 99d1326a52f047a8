/*
 * Decides whether a file passes a filter on its extension, its name or its size. Each filter
 * object turns its settings into prepared data when they are set, such as lookup tables, masks,
 * split terms or compiled expressions, so that the test made for each file stays cheap. The
 * extension filter weighs a current, a general and a black list and then the file category; its
 * list setters end in RebuildLookup, whose tables IsAllowed reads. The name filter prepares its
 * terms in SetFilter and runs them in Matches. A leading "-" turns extension text into a black
 * list and name text into an inverted filter.
 */
#include "ZelFileFilterObjects.h"

#include <algorithm>

#include "ZelFileExtensions.h"
#include "ZelRegExprW.h"
#include "ZelTextFiles.h"

namespace {

bool HasMaskChar(std::string_view S) { return S.find_first_of("*?") != std::string_view::npos; }

// Masks are gathered separately because a table lookup finds exact entries only; an entry such as
// "JP*" has to be tried against each extension in turn.
void CollectMasks(const TStrArray& List, TStrArray& Masks) {
  Masks.clear();
  for (const std::string& e : List)
    if (HasMaskChar(e)) Masks.push_back(e);
}

bool AnyMaskMatches(const std::string& Text, const TStrArray& Masks) {
  for (const std::string& m : Masks)
    if (MatchesWildcard(Text, m, false)) return true;
  return false;
}

std::string Join(const TStrArray& List, std::string_view Separator) {
  std::string r;
  for (size_t i = 0; i < List.size(); ++i) {
    if (i) r += Separator;
    r += List[i];
  }
  return r;
}

// A lone "-" is too short to be a black list and counts as an ordinary entry, so "-TMP" blocks TMP
// while "-" names the extension "-".
bool IsBlacklistText(const std::string& Text) { return Text.size() > 1 && Text[0] == '-'; }

// Entries beyond this many are answered without being remembered, so that a walk over
// countless distinct extensions cannot grow the cache's chains without bound.
constexpr int32_t CategoryCacheLimit = 4096;

// Steps one name test may take. A name is short: a sensible pattern needs a few thousand
// steps at most, while a runaway one must not cost more than a moment per file.
constexpr int64_t NameMatchStepBudget = 100000;

}  // namespace

// ---------------------------------------------------------------------------
// TFileExtensionFilterObj
// ---------------------------------------------------------------------------

TFileExtensionFilterObj::TFileExtensionFilterObj(const std::string& CurrentText, const std::string& GeneralText,
                                                 const std::string& BlacklistText) {
  SetDefaultExtensionLists(CurrentText, GeneralText, BlacklistText);
}

TFileExtensionFilterObj::~TFileExtensionFilterObj() = default;

void TFileExtensionFilterObj::SetDefaultExtensionLists(const std::string& CurrentText, const std::string& GeneralText,
                                                       const std::string& BlacklistText) {
  // The texts are kept as given, not as parsed, so Reset can run them through the same parsing
  // again.
  FDefaultCurrent = CurrentText;
  FDefaultGeneral = GeneralText;
  FDefaultBlacklist = BlacklistText;
  SetExtensionLists(CurrentText, GeneralText, BlacklistText);
}

// Appends to List without clearing it, so callers empty it first. " .jpg; png" gives JPG and PNG.
// With Restrict, an entry must also stand literally in the general list: a general "JP*" does not
// let a current "JPG" through. An empty general list restricts nothing.
void TFileExtensionFilterObj::ParseExtensionList(const std::string& Text, TStrArray& List, bool Restrict) {
  if (TrimStr(Text).empty()) return;
  const TStrArray pieces = ExplodeByCharSetEx(Text, false, false, false, TByteSet{',', '/', ';'});
  for (const std::string& raw : pieces) {
    // Dots go before the blanks are trimmed, so blanks behind a dot go too and a list
    // read back from its own text gives the same list.
    std::string piece = raw;
    piece.erase(std::remove(piece.begin(), piece.end(), '.'), piece.end());
    piece = UTF8UpperCase(TrimStr(piece));
    if (piece.empty()) continue;
    if (Restrict && !FGeneral.empty() && std::find(FGeneral.begin(), FGeneral.end(), piece) == FGeneral.end())
      continue;
    List.push_back(std::move(piece));
  }
}

void TFileExtensionFilterObj::SetExtensionLists(const std::string& CurrentText, const std::string& GeneralText,
                                                const std::string& BlacklistText) {
  FCurrent.clear();
  FGeneral.clear();
  FBlacklisted.clear();
  // Copies are needed because a current text starting with "-" is moved over to the black list. It
  // then replaces BlacklistText: "-TMP" together with "BAK" blocks TMP alone.
  std::string current = CurrentText, black = BlacklistText;
  if (IsBlacklistText(current)) {
    black = current.substr(1);
    current.clear();
  }
  // The general list has to be filled before the current one, which is checked against it. With
  // general "JPG,PNG" and current "jpg,gif", only JPG stays in the current list.
  ParseExtensionList(GeneralText, FGeneral, false);
  ParseExtensionList(current, FCurrent, true);
  ParseExtensionList(black, FBlacklisted, false);
  RebuildLookup();
}

// Text replaces the current and the black list together, since it can express just one of them;
// the general list stays and still restricts the new entries.
void TFileExtensionFilterObj::SetCurrentExtensions(const std::string& Text) {
  FCurrent.clear();
  FBlacklisted.clear();
  if (IsBlacklistText(Text))
    ParseExtensionList(Text.substr(1), FBlacklisted, false);
  else
    ParseExtensionList(Text, FCurrent, true);
  RebuildLookup();
}

void TFileExtensionFilterObj::AddAllowedExtensions(const std::string& Text, const std::string& Separator,
                                                   bool ClearFirst) {
  if (ClearFirst) FCurrent.clear();
  TStrArray pieces;
  if (!Text.empty()) Explode(pieces, Separator, Text);
  // Empty pieces would name no extension yet switch AllowAllExtensions off.
  for (std::string& p : pieces)
    if (!p.empty()) FCurrent.push_back(std::move(p));
  AllowAllExtensions = FCurrent.empty();
}

// The lists travel as text and are parsed again, which also rebuilds the tables. If Source has
// only a black list TMP, current arrives as "-TMP" and black as "TMP", and both lead to the same
// result. The defaults of this object stay, so Reset still returns to its own.
void TFileExtensionFilterObj::Assign(const TFileExtensionFilterObj& Source) {
  std::string current, general, black;
  Source.GetCurrentExtensionsStr(",", current);
  Source.GetGeneralExtensionsStr(",", general);
  Source.GetBlacklistedExtensionsStr(",", black);
  SetExtensionLists(current, general, black);
}

// Restores the three lists only; the file type choice is kept.
void TFileExtensionFilterObj::Reset() { SetExtensionLists(FDefaultCurrent, FDefaultGeneral, FDefaultBlacklist); }

// Must run after every change to the three lists, because IsAllowed reads the tables, masks and
// flags made here and not the lists themselves.
void TFileExtensionFilterObj::RebuildLookup() {
  FEffectiveLookup.Clear();
  FGeneralLookup.Clear();
  FBlacklistLookup.Clear();
  const TStrArray* effective = nullptr;
  if (!FGeneral.empty()) {
    // The effective list is the current one or, when that is empty, the whole general list. With
    // neither, effective stays null and a black list alone decides.
    effective = FCurrent.empty() ? &FGeneral : &FCurrent;
    for (const std::string& e : FGeneral) FGeneralLookup.Put(e, 1);
  } else if (!FCurrent.empty()) {
    effective = &FCurrent;
  }
  if (effective)
    for (const std::string& e : *effective) FEffectiveLookup.Put(e, 1);
  for (const std::string& e : FBlacklisted) FBlacklistLookup.Put(e, 1);

  FContainsCurrent = !FCurrent.empty();
  FContainsGeneral = !FGeneral.empty();
  FContainsBlacklisted = !FBlacklisted.empty();
  // One filled list is enough to switch this off; a lone black list still needs its entries
  // checked.
  AllowAllExtensions = !FContainsCurrent && !FContainsGeneral && !FContainsBlacklisted;

  if (effective)
    CollectMasks(*effective, FEffectiveMasks);
  else
    FEffectiveMasks.clear();
  CollectMasks(FGeneral, FGeneralMasks);
  CollectMasks(FBlacklisted, FBlacklistMasks);
}

void TFileExtensionFilterObj::SetFilterFileType(const std::string& Value) {
  if (Value == FFilterFileType) return;
  FFilterFileType = Value;
  FAllowAllFileTypes = Value == "all";
  FFileCategories.clear();
  // The remembered answers belong to the previous choice of categories and would be wrong for the
  // new one.
  FCategoryCache.Clear();
  // Unknown keys are skipped, so a value without a single known key leaves no category and every
  // extension is refused.
  if (!FAllowAllFileTypes) FileCategoryKeysToArray(Value, ',', FFileCategories);
}

// Remembers the answer for each extension as 1 or 0, so a repeated extension skips the category
// search. Once the cache is full, new extensions are worked out each time with the same result.
bool TFileExtensionFilterObj::CategoryAllowed(const std::string& Ext) {
  int32_t cached = 0;
  if (FCategoryCache.TryGet(Ext, cached)) return cached == 1;
  const int32_t category = GetFileCategoryByExtension(Ext);
  const bool allowed =
      std::find(FFileCategories.begin(), FFileCategories.end(), category) != FFileCategories.end();
  if (FCategoryCache.Count() < CategoryCacheLimit) FCategoryCache.Put(Ext, allowed ? 1 : 0);
  return allowed;
}

// Ext is used as given, while the list entries are held upper-cased and without dots. An extension
// must first pass the effective list, or the general list with GeneralOnly, then miss the black
// list, and finally belong to a chosen category. With general "TMP*" and black list "TMPX", TMPA
// passes and TMPX does not.
bool TFileExtensionFilterObj::IsAllowed(const std::string& Ext, bool GeneralOnly) {
  bool result = true;
  if (!AllowAllExtensions) {
    if (FContainsCurrent || FContainsGeneral) {
      if (!GeneralOnly) {
        result = FEffectiveLookup.Contains(Ext);
        // The exact lookup comes first because it is one step; the masks are tried in turn only
        // when it fails.
        if (!result && !FEffectiveMasks.empty()) result = AnyMaskMatches(Ext, FEffectiveMasks);
      } else if (FContainsGeneral) {
        // With GeneralOnly and no general list, result stays true: a current list on its own does
        // not restrict this question.
        result = FGeneralLookup.Contains(Ext) || (!FGeneralMasks.empty() && AnyMaskMatches(Ext, FGeneralMasks));
      }
    }
    if (result && FContainsBlacklisted) {
      result = !FBlacklistLookup.Contains(Ext);
      if (result && !FBlacklistMasks.empty()) result = !AnyMaskMatches(Ext, FBlacklistMasks);
    }
  }
  // The category is checked even when every extension is allowed, as the two settings are
  // independent.
  if (result && !FAllowAllFileTypes) result = CategoryAllowed(Ext);
  return result;
}

void TFileExtensionFilterObj::GetOpenDialogFilter(std::string& Filter) const {
  TFileExtensionFileTypeRecArr groups;
  // The entries come from the general list, so narrowing the current list does not change what the
  // dialog offers.
  GroupExtensionsByFileType(groups, FGeneral);
  TStrArray entries;
  for (const TFileExtensionFileTypeRec& g : groups) {
    std::string caption;
    switch (g.Group) {
      case ftgText: caption = StrTextFiles; break;
      case ftgImages: caption = StrImages; break;
      case ftgAudio: caption = StrAudioFiles; break;
      case ftgVideos: caption = StrVideos; break;
      case ftgDocuments: caption = StrDocuments; break;
      // Spreadsheets and websites take their plural English name from the category table, while
      // the other groups use a text member.
      case ftgSpreadsheets: GetFileCategoryName(fcSpreadsheet, true, caption); break;
      case ftgWebsites: GetFileCategoryName(fcWebsite, true, caption); break;
      case ftgFonts: caption = StrFonts; break;
      default: caption = StrFiles; break;
    }
    std::string entry;
    BuildDialogFilterEntry(caption, g.Extensions, entry);
    entries.push_back(std::move(entry));
  }
  if (AllowAllExtensions) entries.push_back(StrAllFiles + "|*.*");
  // Each entry already holds a caption and its pattern with "|" between them, so joining with the
  // same sign gives the alternating form "A|*.a|B|*.b".
  Filter = Join(entries, "|");
}

void TFileExtensionFilterObj::GetGeneralExtensionsStr(std::string_view Separator, std::string& Text) const {
  Text = Join(FGeneral, Separator);
}

void TFileExtensionFilterObj::GetBlacklistedExtensionsStr(std::string_view Separator, std::string& Text) const {
  Text = Join(FBlacklisted, Separator);
}

// Writes the text that SetCurrentExtensions reads: the current list if there is one, otherwise the
// black list behind "-", otherwise nothing. It reads back as the same entries when Separator is
// one of the signs the parser splits at: comma, slash or semicolon.
void TFileExtensionFilterObj::GetCurrentExtensionsStr(std::string_view Separator, std::string& Text) const {
  if (!FCurrent.empty()) {
    Text = Join(FCurrent, Separator);
    // A current list whose first entry begins with "-" (an extension such as "-X", or "-"
    // followed by more) would read back as a black list. An empty first piece keeps it a
    // current list: readers drop empty pieces, so the text still gives the same entries.
    if (IsBlacklistText(Text)) Text.insert(0, Separator.empty() ? std::string_view(",") : Separator);
  } else if (!FBlacklisted.empty())
    Text = "-" + Join(FBlacklisted, Separator);
  else
    Text.clear();
}

// The order of entries does not matter: "PNG,JPG" equals "JPG,PNG". Without a general list there
// is nothing to differ from, so the answer is true.
bool TFileExtensionFilterObj::CurrentEqualsGeneral() const {
  if (FGeneral.empty()) return true;
  if (FCurrent.size() != FGeneral.size()) return false;
  for (const std::string& e : FCurrent)
    if (std::find(FGeneral.begin(), FGeneral.end(), e) == FGeneral.end()) return false;
  return true;
}

// ---------------------------------------------------------------------------
// TFileNameFilterObj
// ---------------------------------------------------------------------------

TFileNameFilterObj::TFileNameFilterObj(const std::string& FilterText, bool IsRegex, bool MatchCase, bool MatchAll) {
  SetDefaultFilter(FilterText, IsRegex, MatchCase, MatchAll);
}

TFileNameFilterObj::~TFileNameFilterObj() = default;

void TFileNameFilterObj::SetDefaultFilter(const std::string& Text, bool IsRegex, bool MatchCase, bool MatchAll) {
  FCreationText = Text;
  SetFilter(Text, IsRegex, MatchCase, MatchAll);
}

// Changes the text and keeps the three switches as they stand.
void TFileNameFilterObj::SetFilterStr(const std::string& Text) {
  SetFilter(Text, FilterStrIsRegex, FilterStrMatchCase, FilterStrMatchAll);
}

// Splits the text at "/" into alternatives, of which one match is enough. "-a//b/" becomes an
// inverted filter with the terms a and b. The upper-cased terms are made at the same time and in
// the same order, so Matches can use either set by index.
void TFileNameFilterObj::SetFilter(const std::string& Text, bool IsRegex, bool MatchCase, bool MatchAll) {
  FFilterStr = Text;
  FilterInverse = false;
  FTerms.clear();
  FUpperTerms.clear();
  std::string rest = Text;
  AllowAllNames = Text.empty();
  if (!AllowAllNames && rest.size() > 1 && rest[0] == '-') {
    rest.erase(0, 1);
    FilterInverse = true;
  }
  // Doubled and outer slashes must go because an empty term would be found in every name. Text
  // made of slashes alone leaves no term at all.
  rest = TrimCharSet(CollapseCharRuns(rest, '/'), TByteSet{'/'});
  if (!rest.empty()) {
    if (rest.find('/') == std::string::npos) {
      FTerms.push_back(rest);
      FUpperTerms.push_back(UTF8UpperCase(rest));
    } else {
      Explode(FTerms, "/", rest);
      Explode(FUpperTerms, "/", UTF8UpperCase(rest));
    }
  }
  // The switches are set before compiling, since CompileExpressions reads FilterStrMatchCase and
  // may turn FilterStrIsRegex off again.
  FilterStrIsRegex = IsRegex;
  FilterStrMatchCase = MatchCase;
  FilterStrMatchAll = MatchAll;
  FHasText = !rest.empty();
  if (IsRegex && FHasText)
    CompileExpressions(rest);
  else
    FExpressions.clear();
}

// The expressions are compiled as written; without FilterStrMatchCase the engine's own
// case-insensitive mode is used (upper-casing the text would turn \d into \D).
bool TFileNameFilterObj::CompileExpressions(const std::string& Text) {
  FExpressions.clear();
  TStrArray pieces;
  Explode(pieces, "/", Text);
  for (const std::string& piece : pieces) {
    if (piece.empty()) continue;
    auto e = std::make_unique<TRegExprW>();
    e->SetModifier(1, !FilterStrMatchCase);
    e->SetExpression(UTF8ToUTF16(piece));
    // A piece that does not compile is dropped and the others still count.
    if (!e->Compile() || !e->IsValid || !e->HasProgram()) continue;
    e->KeepCharsWhole = true;
    e->StepBudget = NameMatchStepBudget;
    FExpressions.push_back(std::move(e));
  }
  // When no piece compiles, the filter falls back to plain text: Matches then searches for the
  // terms SetFilter has already split.
  FilterStrIsRegex = !FExpressions.empty();
  return FilterStrIsRegex;
}

void TFileNameFilterObj::Assign(const TFileNameFilterObj& Source) {
  SetFilter(Source.FFilterStr, Source.FilterStrIsRegex, Source.FilterStrMatchCase, Source.FilterStrMatchAll);
}

// Tests the name without folder and extension against the alternatives and stops at the first hit.
// Inversion comes last and applies to the combined result, so "-a/b" refuses a name containing
// either a or b.
bool TFileNameFilterObj::Matches(const std::string& FileName) {
  if (AllowAllNames) return true;
  bool result = true;
  if (FHasText) {
    // Only "/" separates folders: a backslash is an ordinary character of a file name here.
    const size_t slash = FileName.rfind('/');
    // The folder is removed before the dot is looked for; otherwise "x.d/readme" would be cut
    // inside the folder. Only the last extension goes: "a.tar.gz" is tested as "a.tar", and
    // ".profile" as an empty name.
    std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    result = false;
    if (FilterStrIsRegex && !FExpressions.empty()) {
      const std::u16string subject = UTF8ToUTF16(name);
      for (const auto& e : FExpressions) {
        // A search that runs out of its step budget reports no match.
        if (!e->Exec(subject)) continue;
        // For a full match the found part must be as long as the name, counted in UTF-16 units:
        // "ab" found in "abc" covers 2 of 3 and does not count.
        if (FilterStrMatchAll && size_t(e->MatchLen(0)) != subject.size()) continue;
        result = true;
        break;
      }
    } else {
      // Ignoring case means comparing the upper-cased name with the upper-cased terms; both sides
      // must come from the same pair.
      const std::string upperName = FilterStrMatchCase ? std::string() : UTF8UpperCase(name);
      const std::string& subject = FilterStrMatchCase ? name : upperName;
      const TStrArray& terms = FilterStrMatchCase ? FTerms : FUpperTerms;
      const size_t n = std::min(FTerms.size(), FUpperTerms.size());
      for (size_t i = 0; i < n && !result; ++i) {
        const std::string& term = terms[i];
        // A term with "*" or "?" is judged as a mask whether or not FilterStrMatchAll is set; that
        // switch only chooses between equality and containment for plain terms.
        if (HasMaskChar(term))
          result = MatchesWildcard(subject, term, false);
        else if (FilterStrMatchAll)
          result = subject == term;
        else
          result = subject.find(term) != std::string::npos;
      }
    }
  }
  if (FilterInverse) result = !result;
  return result;
}

// ---------------------------------------------------------------------------
// TFileSizeFilterObj
// ---------------------------------------------------------------------------

TFileSizeFilterObj::TFileSizeFilterObj(int64_t MinSize, int64_t MaxSize) : FMinSize(MinSize), FMaxSize(MaxSize) {
  // A MaxSize of -1 means no upper limit, and a minimum of 0 or less excludes no real size, so
  // together they let IsAllowed skip both comparisons.
  AllowAllSizes = MinSize <= 0 && MaxSize == -1;
}

// Both limits are inclusive: with 100 and 200, sizes 100 and 200 pass while 99 and 201 do not.
bool TFileSizeFilterObj::IsAllowed(int64_t Size) const {
  if (AllowAllSizes) return true;
  if (Size < FMinSize) return false;
  if (FMaxSize != -1 && Size > FMaxSize) return false;
  return true;
}
