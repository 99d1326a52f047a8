/*
 * Turns lines of text into typed actions and builds such lines back from their parts. ParseText
 * splits a text into lines and quoted tokens, AddActionFromTokens assigns the tokens to scope,
 * parameters and options as the action's type demands, and AddAction converts them and stores the
 * record. Types must therefore be registered with AddType before a text is parsed. The integer
 * lists of all actions share one upper bound, tracked by a cached total and a pending count for
 * the action being read. ActionListLineFromTexts goes the other way and keeps the same token
 * order.
 */
#include "ZelActionListObjetcs.h"

#include <algorithm>
#include <utility>

namespace {

// A letter's position is its option bit: c is bit 0 and x is bit 5. Changing the order changes
// what OptionBits means.
constexpr const char* kOptionLetters = "crawix";
constexpr int32_t kScopeFlagMask = 0x3C0;   // bits 6 to 9
constexpr int32_t kParamFlagMask = 0x1C00;  // bits 10 to 12

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// One line-break escape: escaped ("\\r") stands for the literal two characters
// plain ("\r"), which elsewhere stands for the control character.
std::string UnescapeOne(const std::string& original, std::string u, std::string_view escaped,
                        std::string_view plain, std::string_view control) {
  // Splitting at the escaped form keeps it out of the replacement, and joining with the plain form
  // puts it back as literal text. For a\\rb\rc the pieces are a and b\rc; the second gets a real
  // carriage return, while the join restores \r between a and b.
  if (Contains(original, escaped)) {
    TStrArray pieces;
    Explode(pieces, escaped, u);
    for (auto& p : pieces) p = ReplaceAll(p, plain, control);
    return Implode(pieces, plain);
  }
  return ReplaceAll(u, plain, control);
}

}  // namespace

// Returns how many more list values may be stored. The total is recounted when the number of
// actions differs from the one it was taken for; otherwise the cached sum serves, which spares a
// walk over all actions for each list read.
int64_t TActionListObj::IntListBudget() {
  if (FIntListActions != Actions.size()) {
    FIntListValues = 0;
    for (const auto& a : Actions) {
      FIntListValues += int64_t(a.Param1IntList.size() + a.Param2IntList.size());
      for (const auto& l : a.ScopeIndexLists) FIntListValues += int64_t(l.size());
    }
    FIntListActions = Actions.size();
  }
  return std::max<int64_t>(0, ActionListMaxIntListValues - FIntListValues);
}

// Fills the one output that fits the kind and leaves the others alone. For remaining kinds, such
// as a choice, the text itself is the value.
void TActionListObj::SetTypedValue(int32_t AKind, const std::string& AText, int32_t& AInt, double& AFloat,
                                   TIntArray& AList) {
  switch (AKind) {
    case alParamInteger:
      AInt = StrToIntDef(TrimStr(AText), 0);
      break;
    case alParamIntList:
      ReadNumberList(AText, AList);
      break;
    case alParamNumber:
      AFloat = StrToFloatTolerant(AText, true, 0);
      break;
    default:
      break;
  }
}

void TActionListObj::ReadNumberList(const std::string& AText, TIntArray& AList) {
  if (FTextsOnly || FNumberBoundExceeded) return;
  // The values are counted before parsing, so an oversized list is never built. FPendingValues
  // holds what earlier lists of the same action took: with a budget of 100 and 60 pending, 40 more
  // fit and 41 set the flag.
  if (ParseIntListValueCount(AText) > IntListBudget() - FPendingValues) {
    FNumberBoundExceeded = true;
    return;
  }
  AList = ParseIntList(AText, false, false, -1, 0);
  FPendingValues += int64_t(AList.size());
}

std::string ActionListUnescapeToken(const std::string& AToken) {
  if (AToken.empty()) return AToken;
  // This test also catches the escaped forms, since \\r contains \r. Tokens without either
  // sequence skip the splitting.
  if (!Contains(AToken, "\\r") && !Contains(AToken, "\\n")) return AToken;
  std::string u = UnescapeOne(AToken, AToken, "\\\\r", "\\r", "\r");
  return UnescapeOne(AToken, std::move(u), "\\\\n", "\\n", "\n");
}

// Bits 0 to 5 become letters in bit order behind a dash: 5 has bits 0 and 2 and gives "-ca".
// Without such a bit the result is empty, with no lone dash.
std::string ActionListOptionText(int32_t AOptionBits) {
  std::string r;
  for (int32_t i = 0; i < 6; ++i)
    if (AOptionBits & (1 << i)) r += kOptionLetters[i];
  return r.empty() ? r : "-" + r;
}

// Group 0 exists from the start, so the first AddGroup returns 1 as long as Groups is not changed
// elsewhere.
TActionListObj::TActionListObj() : NameIndex(256) { Groups.emplace_back(); }

int32_t TActionListObj::AddGroup(int32_t ACaptionText, int32_t AStyle) {
  Groups.push_back({ACaptionText, AStyle});
  return static_cast<int32_t>(Groups.size()) - 1;
}

int32_t TActionListObj::AddType(const TActionListActionTypeRecord& AType) {
  Types.push_back(AType);
  const int32_t index = TypeCount() - 1;
  // The first type with a name keeps it for lookups. A later duplicate is still stored and
  // reachable by the index returned here.
  if (!NameIndex.Contains(AType.Name)) NameIndex.Put(AType.Name, index);
  return index;
}

// Replaces the current actions. False means that no action came out of the text or that the number
// bound was exceeded; in both cases the list ends up empty. Blank lines are skipped.
bool TActionListObj::ParseText(std::string_view AText, bool AUnescape) {
  ClearActions();
  FNumberBoundExceeded = false;
  TStrArray lines;
  ExplodeLines(lines, AText);
  TStrArray tokens;
  for (const auto& line : lines) {
    if (line.empty()) continue;
    tokens.clear();
    ExplodeQuoted(tokens, line, " ", "\"");
    // Token 0 is the type name and is looked up as written, so unescaping starts at token 1.
    if (AUnescape && tokens.size() > 1)
      for (size_t i = 1; i < tokens.size(); ++i) tokens[i] = ActionListUnescapeToken(tokens[i]);
    AddActionFromTokens(tokens);
    if (FNumberBoundExceeded) {
      // Over the bound: the whole text is refused, not run with numbers left out.
      ClearActions();
      return false;
    }
  }
  return !Actions.empty();
}

// With FTextsOnly set, ReadNumberList returns at once: integer lists stay empty, the bound cannot
// be hit, and the texts are kept in the records. The flag has to be reset afterwards, or later
// parses would lose their lists too.
bool TActionListObj::ParseTextForms(std::string_view AText, bool AUnescape) {
  FTextsOnly = true;
  const bool result = ParseText(AText, AUnescape);
  FTextsOnly = false;
  return result;
}

// Tokens are taken in the fixed order scope, first parameter, second parameter, options, and a
// part that the type lacks uses up no token. A line with an unknown name becomes a comment action
// holding its tokens joined by spaces, or is dropped with -1 if no comment type is registered.
int32_t TActionListObj::AddActionFromTokens(const TStrArray& ATokens) {
  if (ATokens.empty()) return -1;
  const int32_t t = TypeIndexByName(ATokens[0]);
  if (t < 0) {
    const int32_t comment = CommentTypeIndex();
    if (comment < 0) return -1;
    return AddAction(comment, Implode(ATokens, " "), "", "", "");
  }
  const auto& type = Types[static_cast<size_t>(t)];
  size_t pos = 1;
  // Hands out the next token and advances pos only when the part is wanted; past the end it gives
  // an empty text. The calls below share pos, so their order is the token order.
  auto next = [&](bool wanted) -> std::string {
    if (!wanted || pos >= ATokens.size()) return {};
    return ATokens[pos++];
  };
  const std::string scope =
      next(ATokens.size() > 1 && type.ScopeKind != alScopeNone && type.ScopeKind != alScopeComment);
  std::string p1 = next(type.Param1Kind != alParamNone);
  std::string p2 = next(type.Param2Kind != alParamNone);
  // Scope and parameter flags describe the type and are no letters, so a type with nothing but
  // those gets no options token.
  const std::string options = next(CountOptionTypes(type.Options, true, true) > 0);
  return AddAction(t, std::move(p1), std::move(p2), scope, options);
}

// The scope vectors must already be sized beyond AEntry. The two keywords match only in upper case
// and set just their flag; other text is read as a number list and also kept as written.
void TActionListObj::ReadScopePart(const std::string& APart, size_t AEntry,
                                   TActionListActionRecord& ARec) {
  if (APart == "SELECTED") {
    ARec.ScopeSelected[AEntry] = true;
  } else if (APart == "ALL") {
    ARec.ScopeAll[AEntry] = true;
  } else {
    ReadNumberList(APart, ARec.ScopeIndexLists[AEntry]);
    ARec.ScopeTexts[AEntry] = APart;
  }
}

int32_t TActionListObj::AddAction(int32_t ATypeIndex, std::string AParam1, std::string AParam2,
                                  const std::string& AScope, const std::string& AOptions) {
  if (!ValidTypeIndex(ATypeIndex)) return -1;
  const auto& type = Types[static_cast<size_t>(ATypeIndex)];
  // Undoes the omission of the first choice. If the choices are A and B and the sole parameter is
  // 5, which is no choice, then 5 moves to Param2 and Param1 becomes A. A text that does name a
  // choice stays where it is.
  if (type.Param1Kind == alParamChoice && type.Param2Kind != alParamNone && AParam2.empty() &&
      !type.Choices.empty() && (type.Options & ActionListOptionBit(alOptTypeFirstOptOmit)) &&
      ChoiceIndex(ATypeIndex, AParam1) < 0) {
    AParam2 = std::move(AParam1);
    AParam1 = type.Choices[0].Value;
  }
  // Both are per action: the lists read below add up in FPendingValues, and ParseText checks the
  // flag after each line.
  FNumberBoundExceeded = false;
  FPendingValues = 0;
  TActionListActionRecord rec;
  rec.TypeIndex = ATypeIndex;
  rec.Param1 = std::move(AParam1);
  rec.Param2 = std::move(AParam2);
  rec.Scope = AScope;
  rec.Options = AOptions;
  SetTypedValue(type.Param1Kind, rec.Param1, rec.Param1Int, rec.Param1Float, rec.Param1IntList);
  SetTypedValue(type.Param2Kind, rec.Param2, rec.Param2Int, rec.Param2Float, rec.Param2IntList);
  rec.Group = type.Group;
  if (type.ScopeCount >= 1) {
    const auto n = static_cast<size_t>(type.ScopeCount);
    rec.ScopeIndexLists.assign(n, {});
    rec.ScopeTexts.assign(n, {});
    rec.ScopeAll.assign(n, false);
    rec.ScopeSelected.assign(n, false);
    if (type.ScopeCount == 1) {
      ReadScopePart(AScope, 0, rec);
    } else if (type.ScopeCount == 2) {
      // Brings a two-part scope into the form first:second, so a colon is always found below. A
      // keyword alone applies to both parts, while 3 becomes 3:ALL.
      std::string s = AScope;
      if (s == "ALL")
        s = "ALL:ALL";
      else if (s == "SELECTED")
        s = "SELECTED:SELECTED";
      else if (!Contains(s, ":"))
        s += ":ALL";
      const size_t colon = s.find(':');
      ReadScopePart(TrimStr(std::string_view(s).substr(0, colon)), 0, rec);
      ReadScopePart(TrimStr(std::string_view(s).substr(colon + 1)), 1, rec);
    }
  }
  rec.OptionBits = OptionsTextToBits(AOptions);
  // Nothing has been stored so far, so a refused action leaves the list and its total as they
  // were.
  if (FNumberBoundExceeded) return -1;
  IntListBudget();  // the count of the actions before this one, when they changed meanwhile
  Actions.push_back(std::move(rec));
  // Total and count move together with the new action, so the next IntListBudget call needs no
  // recount.
  FIntListValues += FPendingValues;
  ++FIntListActions;
  return ActionCount() - 1;
}

// Order, the dash and unknown characters do not matter: "-ca" and "ac" both give 1 + 4 = 5.
// Letters match in lower case only.
int32_t TActionListObj::OptionsTextToBits(std::string_view AText) {
  int32_t bits = 0;
  for (int32_t i = 0; i < 6; ++i)
    if (AText.find(kOptionLetters[i]) != std::string_view::npos) bits |= 1 << i;
  return bits;
}

char TActionListObj::OptionLetter(int32_t AOptionType) {
  return AOptionType >= 0 && AOptionType < 6 ? kOptionLetters[AOptionType] : '\0';
}

void TActionListObj::GetOptionTypes(bool ALettersOnly, TActionListOptionTypeArr& AList) {
  AList.clear();
  // Types 0 to 5 have letters and 6 to 9 are the scope flags; the parameter flags from 10 on are
  // not listed.
  const int32_t n = ALettersOnly ? 6 : 10;
  for (int32_t i = 0; i < n; ++i) AList.push_back(static_cast<TActionListOptionType>(i));
}

int32_t TActionListObj::TypeIndexByName(const std::string& AName) const {
  return NameIndex.Get(AName, -1);
}

void TActionListObj::GetActionName(int32_t AIndex, std::string& AName) const {
  AName.clear();
  if (AIndex < 0 || AIndex >= ActionCount()) return;
  const int32_t t = Actions[static_cast<size_t>(AIndex)].TypeIndex;
  if (ValidTypeIndex(t)) AName = Types[static_cast<size_t>(t)].Name;
}

// Counts the set bits among 0 to 12 after removing the unwanted groups. A mask of 0x43 has bits 0,
// 1 and 6 and counts 3, or 2 without scope flags.
int32_t TActionListObj::CountOptionTypes(int32_t AMask, bool AWithoutScopeFlags,
                                         bool AWithoutParamFlags) {
  int32_t mask = AMask & 0x1FFF;
  if (AWithoutScopeFlags) mask &= ~kScopeFlagMask;
  if (AWithoutParamFlags) mask &= ~kParamFlagMask;
  int32_t n = 0;
  for (int32_t i = 0; i <= 12; ++i)
    if (mask & (1 << i)) ++n;
  return n;
}

int32_t TActionListObj::ChoiceIndex(int32_t ATypeIndex, const std::string& AValue) const {
  if (!ValidTypeIndex(ATypeIndex)) return -1;
  const auto& choices = Types[static_cast<size_t>(ATypeIndex)].Choices;
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i].Value == AValue) return static_cast<int32_t>(i);
  return -1;
}

bool TActionListObj::FindChoice(int32_t ATypeIndex, const std::string& AValue, int32_t& AKind,
                                int32_t& AParam2Caption) const {
  // Set before the lookup, so a caller gets 0 and -1 even when the value is no choice.
  AKind = 0;
  AParam2Caption = -1;
  const int32_t c = ChoiceIndex(ATypeIndex, AValue);
  if (c < 0) return false;
  const auto& choice = Types[static_cast<size_t>(ATypeIndex)].Choices[static_cast<size_t>(c)];
  AKind = choice.Kind;
  AParam2Caption = choice.Param2Caption;
  return true;
}

int32_t TActionListObj::CommentTypeIndex() const {
  for (int32_t i = 0; i < TypeCount(); ++i)
    if (Types[static_cast<size_t>(i)].ScopeKind == alScopeComment) return i;
  return -1;
}

bool TActionListObj::ChoiceUsesParam2(int32_t ATypeIndex, const std::string& AValue) const {
  int32_t kind, caption;
  if (!FindChoice(ATypeIndex, AValue, kind, caption)) return false;
  // Kind 0 leaves the decision to the type; kinds 2 and 3 use the second parameter whatever the
  // type says. ChoiceUsesOptions has no such fallback and accepts kind 3 alone.
  if (kind == 0) return Types[static_cast<size_t>(ATypeIndex)].Param2Kind != alParamNone;
  return kind == 2 || kind == 3;
}

bool TActionListObj::ChoiceUsesOptions(int32_t ATypeIndex, const std::string& AValue) const {
  int32_t kind, caption;
  return FindChoice(ATypeIndex, AValue, kind, caption) && kind == 3;
}

// The counterpart of the shift in AddAction: true when the first choice can be left out of the
// line because reading puts it back.
bool TActionListObj::FirstChoiceOmitted(int32_t ATypeIndex, const std::string& AParam1) const {
  if (!ValidTypeIndex(ATypeIndex)) return false;
  const auto& type = Types[static_cast<size_t>(ATypeIndex)];
  return type.Param1Kind == alParamChoice && type.Param2Kind != alParamNone &&
         !type.Choices.empty() && (type.Options & ActionListOptionBit(alOptTypeFirstOptOmit)) &&
         AParam1 == type.Choices[0].Value;
}

std::string ActionListLineFromTexts(const TActionListObj& AModel, int32_t ATypeIndex,
                                    const std::string& AScope, const std::string& AParam1,
                                    const std::string& AParam2, const std::string& AOptions) {
  if (!AModel.ValidTypeIndex(ATypeIndex)) return {};
  const auto& type = AModel.Types[static_cast<size_t>(ATypeIndex)];
  std::string p1 = AParam1, p2 = AParam2;
  // With choices A and B, the parameters A and 5 are written as 5 alone, which AddAction turns
  // back into A and 5.
  if (AModel.FirstChoiceOmitted(ATypeIndex, p1)) {
    p1 = std::move(p2);
    p2.clear();
  }
  TStrArray tokens{type.Name};
  if (type.ScopeKind != alScopeNone && type.ScopeKind != alScopeComment) tokens.push_back(AScope);
  // An empty first parameter gets an empty token only if the type permits it and something
  // follows. That token holds the place, so the next text is not read as the first parameter. The
  // second parameter does the same for the options.
  if (type.Param1Kind != alParamNone) {
    if (!p1.empty())
      tokens.push_back(p1);
    else if ((type.Options & ActionListOptionBit(alOptTypeParam1CanBeEmptyString)) &&
             (!p2.empty() || !AOptions.empty()))
      tokens.emplace_back();
  }
  if (type.Param2Kind != alParamNone) {
    if (!p2.empty())
      tokens.push_back(p2);
    else if ((type.Options & ActionListOptionBit(alOptTypeParam2CanBeEmptyString)) &&
             !AOptions.empty())
      tokens.emplace_back();
  }
  if (!AOptions.empty()) tokens.push_back(AOptions);
  return ImplodeCSVLine(' ', '"', true, tokens);
}
