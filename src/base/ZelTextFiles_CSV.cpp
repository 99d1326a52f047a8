// CSV parameters, their parameter strings and objects, and the guessing of a delimited
// text's line break, field separator and quote.
#include "ZelTextFiles_Parse.h"
#include "ZelTextFiles.h"

#include <climits>
#include <cstring>

namespace {

// One row for a parameter type that needs no value of its own. Char is empty where the type names
// no fixed character.
struct TCSVRec {
  TCSVParamID ID;
  const char* Key;
  const char* Caption;
  const char* Char;
};

// The keys must stay lower case, because ParseCSVParamStr lowers its input before comparing. The
// types that carry a value (custom strings, custom code points, fixed length) have no row here, so
// FindCSV gives nullptr for them.
const TCSVRec CSVTable[] = {
    {csvAutoDetect, "auto", "Auto Detect", ""},
    {csvKeep, "keep", "Keep", ""},
    {csvSystem, "system", "System", ""},
    {csvComma, "comma", "Comma", ","},
    {csvSemicolon, "semicolon", "Semicolon", ";"},
    {csvPipe, "pipe", "Pipe", "|"},
    {csvHyphen, "hyphen", "Hyphen", "-"},
    {csvSpace, "space", "Space", " "},
    {csvTab, "tab", "Tab", "\t"},
    {csvNoChar, "nochar", "No Char", ""},
    {csvSingleQuote, "squote", "Single Quote", "'"},
    {csvDoubleQuote, "dquote", "Double Quote", "\""},
};

// Callers must either pass an identifier known to be in the table or test the result for nullptr.
const TCSVRec* FindCSV(TCSVParamID ID) {
  for (const auto& r : CSVTable)
    if (r.ID == ID) return &r;
  return nullptr;
}

using ZelTextFilesParse::DecimalOrZero;
using ZelTextFilesParse::LowerAscii;

// What auto-detect and keep stand for until SetOldFileChar tells the character of a real file. A
// role other than the quote is treated as a separator.
std::string DefaultOldFileChar(int32_t Role) {
  return Role == csvRoleQuote ? std::string("\"") : CSVSystemSeparator();
}

// The two types whose value is a list. SetParamStr splits that list into CustomStrings.
bool IsMultiType(TCSVParamID ID) { return ID == csvCustomStrs || ID == csvCustomCPs; }

}  // namespace

// Where numbers are written like 1,5 a comma as separator would cut an unquoted number into two
// fields, hence the semicolon.
std::string CSVSystemSeparator() { return GetDecimalSeparator() == ',' ? ";" : ","; }

// Replaces List with the chosen groups, in the order of the lines below, which differs from the
// order of the flags: single custom values come before the lists. A key that ends in "-" is a
// prefix that the value follows, and HasValue marks it; ParseCSVParamStr accepts the same
// prefixes.
void CSVParamList(bool Auto, bool Keep, bool System, bool Separators, bool Quotes,
                  bool CustomStr, bool CustomStrs, bool CustomCP, bool CustomCPs,
                  bool FixedLength, bool NoChar, TCSVParamArray& List) {
  List.clear();
  auto add = [&](TCSVParamID id, const char* key, const char* caption, const char* value,
                 bool hasValue) { List.push_back(TCSVParamRec{id, key, caption, value, hasValue}); };
  auto addTable = [&](std::initializer_list<TCSVParamID> ids) {
    for (TCSVParamID id : ids) {
      // The result is used unchecked, so addTable may be given only identifiers that have a row in
      // CSVTable.
      const TCSVRec* r = FindCSV(id);
      add(id, r->Key, r->Caption, r->Char, false);
    }
  };
  if (Auto) add(1, "auto", "Auto Detect", "", false);
  if (Keep) add(2, "keep", "Keep", "", false);
  if (System) add(10, "system", "System", "", false);
  if (Separators) addTable({11, 12, 13, 14, 15, 16});
  if (Quotes) addTable({21, 20});
  if (CustomStr) add(30, "customstr-", "Custom String", "", true);
  if (CustomCP) add(32, "customcp-", "Custom Code Point", "", true);
  if (CustomStrs) add(31, "customstrs-", "Custom Strings", "", true);
  if (CustomCPs) add(33, "customcps-", "Custom Code Points", "", true);
  if (FixedLength) add(40, "fixedlength-", "Fixed Field Length", "", true);
  if (NoChar) add(17, "nochar", "No Char", "", false);
}

// Types without a character of their own (auto, keep, custom, fixed length) fall through to the
// default of the role. For a role that is neither separator nor quote, S is then left as it was.
void CSVParamIDToChar(TCSVParamID ID, int32_t Role, std::string& S) {
  if (ID == csvSystem) {
    S = CSVSystemSeparator();
    return;
  }
  // The identifiers from csvComma to csvNoChar are consecutive and each has a table row, so
  // FindCSV cannot give nullptr here. A new identifier inside this range needs a row too.
  // csvNoChar gives the empty string.
  if ((ID >= csvComma && ID <= csvNoChar) || ID == csvSingleQuote || ID == csvDoubleQuote) {
    S = FindCSV(ID)->Char;
    return;
  }
  if (Role == csvRoleSeparator) S = CSVSystemSeparator();
  else if (Role == csvRoleQuote) S = "\"";
}

// The reverse of CSVParamIDToChar, and it always succeeds: a string that is no known character
// becomes a custom string. So ";" gives csvSemicolon with an empty CustomStr, while "||" gives
// csvCustomStr with "||".
bool CSVCharToParamID(std::string_view S, TCSVParamID& ID, std::string& CustomStr) {
  CustomStr.clear();
  if (S == "|") ID = csvPipe;
  else if (S == ";") ID = csvSemicolon;
  else if (S == "-") ID = csvHyphen;
  else if (S == ",") ID = csvComma;
  else if (S == "'") ID = csvSingleQuote;
  else if (S == "\"") ID = csvDoubleQuote;
  else if (S == " ") ID = csvSpace;
  else if (S == "\t") ID = csvTab;
  else if (S.empty()) ID = csvNoChar;
  else if (LowerAscii(S) == "%tab%") ID = csvTab;
  else {
    ID = csvCustomStr;
    CustomStr = std::string(S);
  }
  return true;
}

// Tries the whole string as a table key first, then splits it at the first hyphen into prefix and
// value. The outputs are reset at the start, so a false result leaves ID 0, an empty CustomStr and
// CustomInt 0.
bool ParseCSVParamStr(std::string_view S, TCSVParamID& ID, std::string& CustomStr,
                      int32_t& CustomInt) {
  ID = 0;
  CustomStr.clear();
  CustomInt = 0;
  std::string k = LowerAscii(S);
  if (k == "%tab%") {
    ID = csvTab;
    return true;
  }
  for (const auto& r : CSVTable)
    if (k == r.Key) {
      ID = r.ID;
      return true;
    }
  // Only the first hyphen divides, so later ones belong to the value: "customstr-a-b" gives "a-b",
  // and "customstr--" gives a single hyphen.
  size_t dash = S.find('-');
  if (dash == std::string_view::npos) return false;
  std::string prefix = LowerAscii(S.substr(0, dash)) + "-";
  // The value is cut from S and not from the lowered copy, so a custom string keeps its case.
  std::string_view value = S.substr(dash + 1);
  if (prefix == "fixedlength-") {
    ID = csvFixedLength;
    CustomInt = DecimalOrZero(value);
    return true;
  }
  if (prefix == "customstrs-") ID = csvCustomStrs;
  else if (prefix == "customstr-") ID = csvCustomStr;
  else if (prefix == "customcps-") ID = csvCustomCPs;
  else if (prefix == "customcp-") ID = csvCustomCP;
  else return false;
  CustomStr = std::string(value);
  return true;
}

// Writes the form ParseCSVParamStr reads. CustomStr goes in as it stands, for the list types as
// the undivided list text. An unknown identifier gives false and an empty S.
bool CSVParamToStr(TCSVParamID ID, std::string_view CustomStr, int32_t CustomInt, std::string& S) {
  S.clear();
  switch (ID) {
    case csvCustomStr: S = "customstr-" + std::string(CustomStr); return true;
    case csvCustomStrs: S = "customstrs-" + std::string(CustomStr); return true;
    case csvCustomCP: S = "customcp-" + std::string(CustomStr); return true;
    case csvCustomCPs: S = "customcps-" + std::string(CustomStr); return true;
    case csvFixedLength: S = "fixedlength-" + std::to_string(CustomInt); return true;
    default: break;
  }
  const TCSVRec* r = FindCSV(ID);
  if (!r) return false;
  S = r->Key;
  return true;
}

// ---------------------------------------------------------------------------------------
// TCSVParamObj

TCSVParamObj::TCSVParamObj(TCSVParamID ParamType, int32_t Role, std::string CustomStr,
                           int32_t CustomInt)
    : CustomInt(CustomInt), FParamType(ParamType), FRole(Role), FCustomStr(std::move(CustomStr)),
      FOldFileChar(DefaultOldFileChar(Role)) {}

std::string TCSVParamObj::GetParamStr() const {
  std::string s;
  if (!CSVParamToStr(FParamType, FCustomStr, CustomInt, s)) return std::string();
  return s;
}

// Parses into locals first, so a string that cannot be parsed leaves the object unchanged. The
// constructor does not split a list; a list type gets its CustomStrings here.
void TCSVParamObj::SetParamStr(std::string_view S) {
  TCSVParamID id;
  std::string custom;
  int32_t ci;
  if (!ParseCSVParamStr(S, id, custom, ci)) return;
  FParamType = id;
  FCustomStr = std::move(custom);
  CustomInt = ci;
  // Alternatives of an earlier list must not outlive a change of type.
  CustomStrings.clear();
  if (IsMultiType(id)) {
    // FCustomStr keeps the list text for GetParamStr, while CustomStrings holds the single items.
    // The quotes let an item contain a comma itself.
    ExplodeQuoted(CustomStrings, FCustomStr, ",", "\"");
    if (id == csvCustomCPs)
      for (auto& item : CustomStrings) item = ParseCodePointNotation(item);
  }
}

// Auto-detect and keep answer with the character last handed to SetOldFileChar of the owning set,
// or the default of the role before that. A fixed length has no separator, so the result is empty.
std::string TCSVParamObj::GetSeparator() const {
  switch (FParamType) {
    case csvAutoDetect:
    case csvKeep:
      return FOldFileChar;
    case csvCustomStr:
    case csvCustomStrs:
    case csvCustomCPs:
      return FCustomStr;
    case csvCustomCP:
      return ParseCodePointNotation(FCustomStr);
    case csvFixedLength:
      return std::string();
    default: {
      std::string s;
      CSVParamIDToChar(FParamType, FRole, s);
      return s;
    }
  }
}

// Replaces the whole parameter, including number and alternatives, so nothing of the former type
// stays behind. FOldFileChar is not touched.
void TCSVParamObj::SetFromChar(std::string_view S) {
  TCSVParamID id;
  std::string custom;
  CSVCharToParamID(S, id, custom);
  FParamType = id;
  FCustomStr = std::move(custom);
  CustomInt = 0;
  CustomStrings.clear();
}

// ---------------------------------------------------------------------------------------
// TCSVParamSetObj

TCSVParamSetObj::TCSVParamSetObj(TCSVParamID ReadType, TCSVParamID WriteType, int32_t Role)
    : FOldFileChar(DefaultOldFileChar(Role)),
      FRead(std::make_unique<TCSVParamObj>(ReadType, Role, "", 0)),
      FWrite(std::make_unique<TCSVParamObj>(WriteType, Role, "", 0)) {}

TCSVParamSetObj::~TCSVParamSetObj() = default;

// The set and both its parameters each hold a copy, and GetSeparator reads the parameter's own.
// The early return relies on the three being equal, as they are from the constructor on.
void TCSVParamSetObj::SetOldFileChar(std::string_view S) {
  if (S == FOldFileChar) return;
  FOldFileChar = std::string(S);
  FRead->FOldFileChar = FOldFileChar;
  FWrite->FOldFileChar = FOldFileChar;
}

// A write type of keep follows the read parameter: reading with a custom "::" also writes "::".
// When reading detects the separator, the write parameter answers itself, and its keep gives the
// old file's character, such as ";" after SetOldFileChar(";").
const TCSVParamObj& TCSVParamSetObj::WriteSource() const {
  return (FWrite->Keep() && !FRead->AutoDetect()) ? *FRead : *FWrite;
}

// Until the first read is marked done the read parameter counts, afterwards the write parameter. A
// caller that only wants to look passes false, so that the next call still gets the read
// separator.
std::string TCSVParamSetObj::GetCurrentSeparator(bool MarkRead) {
  if (!FirstReadDone) {
    std::string s = FRead->GetSeparator();
    if (MarkRead) FirstReadDone = true;
    return s;
  }
  return GetWriteSeparator();
}

std::string TCSVParamSetObj::GetWriteSeparator() const { return WriteSource().GetSeparator(); }

// Lets a caller split by a list or by one separator in the same way: a type without a list gives
// an array of one item, which is an empty string when the type has no character.
void TCSVParamSetObj::GetExplodeSeparators(bool MarkRead, TStrArray& Arr) {
  if (IsMultiType(CurrentParamType())) {
    Arr = FRead->CustomStrings;
    FirstReadDone = MarkRead;
    return;
  }
  Arr.clear();
  Arr.push_back(GetCurrentSeparator(MarkRead));
}

// Switches from read to write at the same moment as GetCurrentSeparator, but without marking
// anything.
TCSVParamID TCSVParamSetObj::CurrentParamType() const {
  return FirstReadDone ? WriteParamType() : FRead->ParamType();
}

TCSVParamID TCSVParamSetObj::WriteParamType() const { return WriteSource().ParamType(); }

// Auto-detect, keep and no char count as single, since they stand for at most one separator
// string. A fixed length does not.
bool TCSVParamSetObj::IsSingleSeparator() const {
  if (!FirstReadDone) {
    TCSVParamID t = FRead->ParamType();
    return !(IsMultiType(t) || t == csvFixedLength);
  }
  return IsSingleWriteSeparator();
}

bool TCSVParamSetObj::IsSingleWriteSeparator() const {
  TCSVParamID t = FWrite->ParamType();
  return !(IsMultiType(t) || t == csvFixedLength);
}

// This is not the opposite of IsSingleSeparator: for a fixed length both are false.
bool TCSVParamSetObj::HasMultipleSeparators() const { return IsMultiType(CurrentParamType()); }

// ---------------------------------------------------------------------------------------
// TStoredMixedCSVSeparatorsObj

void TStoredMixedCSVSeparatorsObj::Clear() {
  FLineBreaks.clear();
  FFieldSeparators.clear();
}

int32_t TStoredMixedCSVSeparatorsObj::ExplodeTable(TStrArray2D& Table, std::string_view Text,
                                                   const TStrArray& LineBreaks,
                                                   const TStrArray& FieldSeps,
                                                   std::string_view Quote) {
  Clear();
  ExplodeCSVTableMultiStore(Table, Text, Quote, LineBreaks, FieldSeps, FLineBreaks, FFieldSeparators);
  return static_cast<int32_t>(Table.size());
}

// The separators met go into the flat list, so after this call LineBreaks() holds them and
// FieldSeparators() is empty.
int32_t TStoredMixedCSVSeparatorsObj::ExplodeLine(TStrArray& Row, std::string_view Text,
                                                  const TStrArray& FieldSeps,
                                                  std::string_view Quote) {
  Clear();
  ExplodeQuotedMultiStore(Row, Text, Quote, FieldSeps, FLineBreaks);
  return static_cast<int32_t>(Row.size());
}

// Cuts the text by length and splits each piece at the separators. Rows are appended to Table
// while the record starts afresh, so row i and entry i of FieldSeparators() belong together only
// when Table comes in empty.
int32_t TStoredMixedCSVSeparatorsObj::ExplodeFixedLines(TStrArray2D& Table, std::string_view Text,
                                                        int32_t LineLength,
                                                        const TStrArray& FieldSeps,
                                                        std::string_view Quote) {
  Clear();
  TStrArray lines;
  if (LineLength == 0) lines.emplace_back(Text);  // no length: the text is one line
  else ExplodeFixedLength(Text, lines, LineLength);
  for (const auto& line : lines) {
    Table.emplace_back();
    FFieldSeparators.emplace_back();
    ExplodeQuotedMultiStore(Table.back(), line, Quote, FieldSeps, FFieldSeparators.back());
  }
  return static_cast<int32_t>(lines.size());
}

// ---------------------------------------------------------------------------------------
// Guessing

bool LooksLikeQuotedFields(std::string_view Text, char Quote, std::string_view Separator) {
  const size_t len = Text.size();
  if (len <= 6 || Text.front() != Quote || Text.back() != Quote) return false;
  // A text of 60 bytes needs more than 5 such places, one of 200 bytes more than 10, and one
  // beyond 500 bytes more than 25.
  const size_t threshold = len > 500 ? 25 : std::max<size_t>(5, len / 20);
  bool sepOf[256] = {};
  if (Separator.empty()) {
    sepOf[static_cast<unsigned char>('\t')] = sepOf[static_cast<unsigned char>(',')] =
        sepOf[static_cast<unsigned char>(';')] = sepOf[static_cast<unsigned char>('|')] = true;
  } else {
    sepOf[static_cast<unsigned char>(Separator[0])] = true;
  }
  size_t count = 0;
  const char* p = Text.data();
  // A triple's first byte lies at 0-based positions 1 .. len-4.
  size_t j = 1;
  while (j + 3 <= len - 1) {
    // The search ends at position len-4, which keeps p[j + 2] inside the text and leaves its
    // closing quote out. With len 10 and j 1 it covers the 6 bytes at positions 1 to 6.
    const void* hit = std::memchr(p + j, Quote, len - 3 - j);
    if (!hit) break;
    j = static_cast<size_t>(static_cast<const char*>(hit) - p);
    if (sepOf[static_cast<unsigned char>(p[j + 1])] && p[j + 2] == Quote) {
      if (++count > threshold) return true;
      // The quote that ends one triple must not begin the next: in "a","," the field that holds
      // just a comma would otherwise count as a second border.
      j += 2;  // go on behind the closing quote
      ++j;
    } else {
      ++j;
    }
  }
  return false;
}

namespace {

// A set of alternative strings tested at a position; the first (in list order) that occurs
// wins. Empty strings never occur.
class TAlternatives {
public:
  // The order of adding decides which alternative wins, so a longer string must come before its
  // own beginning: CR LF before CR, or the CR alone would match.
  void Add(std::string_view s) {
    if (s.empty()) return;
    for (const auto& a : FItems)
      if (a == s) return;
    FItems.emplace_back(s);
    FFirst[static_cast<unsigned char>(s[0])] = true;
  }
  bool Empty() const { return FItems.empty(); }
  // Length of the alternative that occurs at i, 0 when none.
  size_t At(std::string_view t, size_t i) const {
    // Turns most positions away by their first byte, without comparing strings; an empty set turns
    // all away. The position i must lie inside t.
    if (!FFirst[static_cast<unsigned char>(t[i])]) return 0;
    for (const auto& a : FItems)
      if (t.size() - i >= a.size() && std::memcmp(t.data() + i, a.data(), a.size()) == 0)
        return a.size();
    return 0;
  }

private:
  std::vector<std::string> FItems;
  bool FFirst[256] = {};
};

// What a position means to the quote count. Line breaks are classed as pcSep too, because a field
// begins and ends at them just as at a separator.
enum TPosClass : uint8_t { pcOther, pcSep, pcSingle, pcDouble };

// Tries the strict test of LooksLikeQuotedFields for the double quote, then for the single one. If
// neither passes, it compares how often each quote stands right after and right before a
// separator. The counting can only change Quote to the single quote; otherwise the incoming value
// stays.
void GuessQuotePass(std::string_view Text, bool GuessLineBreak, bool GuessSeparator,
                const std::string& Separator, const TAlternatives& KnownSeps,
                const TAlternatives& KnownBreaks, std::string& Quote) {
  // While the separator is still to be guessed its current value proves nothing, so the empty hint
  // lets any of the usual ones count.
  const std::string hint = GuessSeparator ? std::string() : Separator;
  if (LooksLikeQuotedFields(Text, '"', hint)) {
    Quote = "\"";
    return;
  }
  if (LooksLikeQuotedFields(Text, '\'', hint)) {
    Quote = "'";
    return;
  }
  // S is the single and D the double quote; A counts those right after a separator, where a field
  // opens, and B those right before one, where it closes.
  int64_t SA = 0, SB = 0, DA = 0, DB = 0;
  TPosClass prev = pcSep;  // the start counts as a separator
  TPosClass last = pcSep;
  bool any = false;
  bool stop = false;
  const size_t n = Text.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(Text[i]);
    TPosClass cls = pcOther;
    size_t len = 1;
    if (c == '"') cls = pcDouble;
    else if (c == '\'') cls = pcSingle;
    else {
      if (GuessSeparator) {
        if (c == ',' || c == ';' || c == '|') cls = pcSep;
      } else if (size_t l = KnownSeps.At(Text, i)) {
        cls = pcSep;
        len = l;
      }
      if (cls == pcOther) {
        if (GuessLineBreak) {
          // CR LF passes as two separators in a row. That counts nothing twice, since a closing
          // quote is counted only at the separator directly behind it.
          if (c == '\n' || c == '\r') cls = pcSep;
        } else if (size_t l = KnownBreaks.At(Text, i)) {
          cls = pcSep;
          len = l;
        }
      }
    }
    if (cls == pcSep && stop) break;  // ends at the next separator, before counting there
    if (cls == pcSingle && prev == pcSep) ++SA;
    if (cls == pcDouble && prev == pcSep) ++DA;
    if (cls == pcSep && prev == pcSingle) ++SB;
    if (cls == pcSep && prev == pcDouble) ++DB;
    // Steps over the rest of a separator longer than one byte, so that its later bytes are not
    // classed on their own.
    i += len - 1;
    prev = last = cls;
    any = true;
    // Bounds the work on a long text: every 500 bytes it looks whether more than 100 quotes were
    // counted. The loop then still runs to the next separator, so no field is cut in the middle.
    if ((i + 1) % 500 == 0 && SA + SB + DA + DB > 100) stop = true;
  }
  // The end counts as a separator. This also covers the early stop, which leaves the loop before
  // the separator behind a closing quote is counted.
  if (any && last == pcSingle) ++SB;
  if (any && last == pcDouble) ++DB;
  if (SA > 0 && SB > 0) {
    // On a tie the outermost characters decide. In 'a',"b","c",'d' all four counts are 2; the
    // single quotes at both ends raise SA and SB to 3, and the single quote wins.
    if (SA == DA && SB == DB) {
      if (any && last == pcSingle) ++SB;
      if (Text[0] == '\'') ++SA;
      if (any && last == pcDouble) ++DB;
      if (Text[0] == '"') ++DA;
    }
    if (SA > DA && SB > DB) Quote = "'";
  }
}

// Counts only breaks outside quotes, as a quoted field may hold breaks of another kind. The choice
// goes by rank, not by number: one CR LF outweighs any count of LF, and LF outweighs CR. Without
// any break the result is CR LF.
void GuessLineBreakPass(std::string_view Text, const std::string& Quote, std::string& LineBreak) {
  int64_t nCRLF = 0, nLF = 0, nCR = 0, found = 0;
  bool inside = false;
  const size_t n = Text.size();
  const size_t ql = Quote.size();
  const char* p = Text.data();
  for (size_t i = 0; i < n; ++i) {
    if (ql && p[i] == Quote[0] && n - i >= ql && std::memcmp(p + i, Quote.data(), ql) == 0) {
      // A doubled quote inside a field switches twice and so leaves the state as it was. An empty
      // Quote turns this off, and the whole text counts as outside.
      inside = !inside;
      i += ql - 1;
      continue;
    }
    if (!inside) {
      if (p[i] == '\n') {
        ++nLF;
        ++found;
      } else if (p[i] == '\r') {
        if (i + 1 < n && p[i + 1] == '\n') {
          ++nCRLF;
          // The LF of a pair is skipped, or it would be counted again as a lone LF.
          ++i;
        } else {
          ++nCR;
        }
        ++found;
      }
    }
    if ((i + 1) % 500 == 0 && found > 25) break;
  }
  if (nCRLF > 0) LineBreak = "\r\n";
  else if (nLF > 0) LineBreak = "\n";
  else if (nCR > 0) LineBreak = "\r";
  else LineBreak = "\r\n";
}

// Counts the four candidates outside quotes in up to 25 rows, then gives points for several signs;
// the highest score wins. With rows a;b and c;d,e only the semicolon is in both rows (6 points)
// and it has the largest total, 2 against 1 (4 points), so it wins with 10 to 0.
void GuessSeparatorPass(std::string_view Text, const std::string& Quote,
                        const TAlternatives& Breaks, std::string& Separator) {
  constexpr int Rows = 25;
  int64_t counts[4][Rows] = {};
  // Counts how often a candidate touches a quote, so one that stands between two quoted fields
  // adds 2.
  int64_t adj[4] = {};
  int row = 0;
  const size_t n = Text.size();
  const size_t ql = Quote.size();
  const char* p = Text.data();
  const char qFirst = ql ? Quote.front() : 0, qLast = ql ? Quote.back() : 0;
  bool inside = false;
  // Maps a byte to the index of its candidate, or -1. The indices must agree with Cands and with
  // the tests of tie at the end.
  int candOf[256];
  for (int& c : candOf) c = -1;
  candOf[static_cast<unsigned char>(',')] = 0;
  candOf[static_cast<unsigned char>(';')] = 1;
  candOf[static_cast<unsigned char>('\t')] = 2;
  candOf[static_cast<unsigned char>('|')] = 3;
  for (size_t i = 0; i < n; ++i) {
    if (ql && p[i] == qFirst && n - i >= ql && std::memcmp(p + i, Quote.data(), ql) == 0) {
      inside = !inside;
      i += ql - 1;
      continue;
    }
    if (inside) continue;
    int cand = candOf[static_cast<unsigned char>(p[i])];
    if (cand >= 0) {
      ++counts[cand][row];
      if (ql) {
        if (i > 0 && p[i - 1] == qLast) ++adj[cand];
        if (i + 1 < n && p[i + 1] == qFirst) ++adj[cand];
      }
      continue;
    }
    // Without known breaks the whole text is one row.
    if (Breaks.Empty()) continue;
    if (size_t l = Breaks.At(Text, i)) {
      // Leaves row at the last valid index, since counts has no room for more; the loops below run
      // up to and including row.
      if (row == Rows - 1) break;
      ++row;
      i += l - 1;
    }
  }
  int64_t score[4] = {};
  auto highest = [&] {
    int64_t h = score[0];
    for (int c = 1; c < 4; ++c) h = std::max(h, score[c]);
    return h;
  };
  // 1. present in every row
  int consistent[4], nCons = 0;
  for (int c = 0; c < 4; ++c) {
    bool ok = true;
    for (int r = 0; r <= row && ok; ++r) ok = counts[c][r] > 0;
    if (ok) consistent[nCons++] = c;
  }
  // One candidate found in every row gets 6 points, two get 3 each. Three or four tell nothing
  // apart and get none.
  if (nCons == 1 || nCons == 2)
    for (int k = 0; k < nCons; ++k) score[consistent[k]] += 6 / nCons;
  // 2. touching the quotes
  int zeroAdj = 0, nonZero = -1;
  for (int c = 0; c < 4; ++c) {
    if (adj[c] == 0) ++zeroAdj;
    else nonZero = c;
  }
  // Exactly one candidate touches quotes, so nonZero is set and names it.
  if (zeroAdj == 3) {
    score[nonZero] += 5;
  } else {
    int64_t h = highest();
    for (int c = 0; c < 4; ++c)
      if (adj[c] == h) score[c] += 2;
  }
  // 3. the largest total
  int64_t total[4] = {};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r <= row; ++r) total[c] += counts[c][r];
  int best = -1;
  for (int c = 0; c < 4; ++c) {
    bool greater = true;
    for (int o = 0; o < 4 && greater; ++o)
      if (o != c && total[c] <= total[o]) greater = false;
    // A total must be larger than each of the others, so at most one candidate qualifies; when the
    // largest is shared, best stays -1 and nobody gets the points.
    if (greater) best = c;
  }
  if (best >= 0) score[best] += 4;
  // 4. the same count in every row
  if (row > 0) {
    int nReg = 0;
    for (int c = 0; c < 4; ++c) {
      bool ok = counts[c][0] > 0;
      for (int r = 1; r <= row && ok; ++r) ok = counts[c][r] == counts[c][0];
      if (ok) ++nReg;
    }
    if (nReg == 1 || nReg == 2)
      for (int c = 0; c < 4; ++c)
        if (adj[c] > 0) score[c] += 2 / nReg;
  }
  // 5. decide
  int64_t h = highest();
  // A tie that includes comma or semicolon goes to the system separator, then tab comes before
  // pipe. A text with none of the four candidates leaves all scores equal and so ends at the
  // system separator too.
  int tied = 0, only = -1;
  bool tie[4] = {};
  for (int c = 0; c < 4; ++c)
    if (score[c] == h) {
      tie[c] = true;
      ++tied;
      only = c;
    }
  static const char* const Cands[4] = {",", ";", "\t", "|"};
  if (tied == 1) Separator = Cands[only];
  else if (tie[0] || tie[1]) Separator = CSVSystemSeparator();
  else if (tie[2]) Separator = "\t";
  else Separator = "|";
}

}  // namespace

// The order of the passes matters: the line-break pass needs the quote to skip quoted breaks, and
// the separator pass needs both quote and breaks to count by row. The quote pass comes first and
// works with the provisional values.
bool GuessCSVFormat(std::string_view Text, bool GuessLineBreak, bool GuessSeparator,
                    bool GuessQuote, std::string& LineBreak, std::string& Separator,
                    std::string& Quote, const TStrArray& LineBreaks, const TStrArray& FieldSeps) {
  // The defaults are set before the test for an empty text, so the asked parts are usable even
  // when the result is false.
  if (GuessLineBreak && LineBreak.empty()) LineBreak = "\r\n";
  if (GuessSeparator && Separator.empty()) Separator = CSVSystemSeparator();
  if (GuessQuote && Quote.empty()) Quote = "\"";
  if (Text.empty()) return false;

  // Known line breaks and separators: a list of two or more alternatives, or the one value.
  if (LineBreaks.size() == 1) LineBreak = LineBreaks[0];
  if (FieldSeps.size() == 1) Separator = FieldSeps[0];
  TAlternatives knownBreaks, knownSeps;
  if (LineBreaks.size() >= 2) for (const auto& s : LineBreaks) knownBreaks.Add(s);
  else knownBreaks.Add(LineBreak);
  if (FieldSeps.size() >= 2) for (const auto& s : FieldSeps) knownSeps.Add(s);
  else knownSeps.Add(Separator);

  // Without a single quote in the text the pass is skipped, and Quote keeps the value it came in
  // with or the default double quote.
  if (GuessQuote && Text.find('\'') != std::string_view::npos)
    GuessQuotePass(Text, GuessLineBreak, GuessSeparator, Separator, knownSeps, knownBreaks, Quote);

  if (GuessLineBreak) {
    GuessLineBreakPass(Text, Quote, LineBreak);
    // A list of alternatives stays in force and the guessed break joins it. A single provisional
    // value is dropped instead, so that only the guessed break ends a row in the separator pass.
    if (LineBreaks.size() >= 2) knownBreaks.Add(LineBreak);
    else {
      knownBreaks = TAlternatives();
      knownBreaks.Add(LineBreak);
    }
  }

  if (GuessSeparator) GuessSeparatorPass(Text, Quote, knownBreaks, Separator);
  return true;
}
