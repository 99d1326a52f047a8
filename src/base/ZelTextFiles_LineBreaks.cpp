// Line-break identifiers, their texts and parameter strings, and the line-break manager.
#include "ZelTextFiles_Parse.h"
#include "ZelTextFiles.h"

#include <climits>

namespace {

struct TLineBreakRec {
  TLineBreakID ID;
  const char* Str;
  size_t StrLen;
  const char* Key;
  const char* LongName;
  const char* ShortName;  // nullptr: the same as the long name
};

const TLineBreakRec LineBreakTable[] = {
    {1310, "\r\n", 2, "crlf", "CRLF - Windows, DOS, OS/2, CP/M, Symbian, Palm, Atari (U+000D + U+000A)", nullptr},
    {10, "\n", 1, "lf", "LF - Unix, Linux, macOS, Mac OS X, Android, AmigaOS, BSD (U+000A)", nullptr},
    {13, "\r", 1, "cr", "CR - Classic Mac OS, Apple II, Commodore C64, OS-9 (U+000D)", nullptr},
    {21, "\x15", 1, "nl", "NL - EBCDIC New Line - IBM Mainframe Systems (U+0015)", nullptr},
    {6, "\x06", 1, "rnl", "RNL - EBCDIC Require New Line (U+0006)", nullptr},
    {37, "\x25", 1, "lf_ebcdic", "LF - EBCDIC Line Feed (U+0025)", nullptr},
    {155, "\x9B", 1, "eol", "EOL - ATASCII End Of Line (U+009B)", nullptr},
    {29, "\x1D", 1, "gs", "GS - Group Separator (U+001D)", nullptr},
    {30, "\x1E", 1, "rs", "RS - Record Separator (U+001E)", nullptr},
    {31, "\x1F", 1, "us", "US - Unit Separator (U+001F)", nullptr},
    {12, "\x0C", 1, "ff", "FF - Unicode Form Feed (U+000C)", nullptr},
    {85, "\xC2\x85", 2, "nel", "NEL - Unicode Next Line (U+0085)", nullptr},
    {2028, "\xE2\x80\xA8", 3, "ls", "LS - Unicode Line Separator (U+2028)", nullptr},
    {2029, "\xE2\x80\xA9", 3, "ps", "PS - Unicode Paragraph Separator (U+2029)", nullptr},
    {11, "\x0B", 1, "vt", "VT - Vertical Tab (U+000B)", nullptr},
    {9, "\x09", 1, "tab", "TAB - Horizontal Tab (U+0009)", nullptr},
    {7, "", 0, "nochar", "No Linebreak Character", "NO LINEBREAK"},
};

const TLineBreakRec* FindLineBreak(TLineBreakID ID) {
  for (const auto& r : LineBreakTable)
    if (r.ID == ID) return &r;
  return nullptr;
}

using ZelTextFilesParse::DecimalOrZero;
using ZelTextFilesParse::LowerAscii;

// The keys of the parameter-string syntax.
bool ParamKeyToID(const std::string& k, TLineBreakID& ID) {
  if (k == "auto") { ID = lbAutoDetect; return true; }
  if (k == "keep") { ID = lbKeep; return true; }
  if (k == "system") { ID = lbSystem; return true; }
  if (k == "%tab%") { ID = lbTab; return true; }
  for (const auto& r : LineBreakTable)
    if (k == r.Key) {
      ID = r.ID;
      return true;
    }
  return false;
}

bool IsMultiType(TLineBreakID ID) { return ID == lbCustomStrs || ID == lbCustomCPs; }

}  // namespace

void LineBreakIDList(bool All, TIntArray& List) {
  List = {1310, 10, 13};
  if (All) List.insert(List.end(), {21, 6, 37, 155, 29, 30, 31, 12, 85, 2028, 2029, 11});
}

TLineBreakID DetectLineBreak(std::string_view Text) {
  if (Text.find("\r\n") != std::string_view::npos) return lbCRLF;
  if (Text.find('\n') != std::string_view::npos) return lbLF;
  if (Text.find('\r') != std::string_view::npos) return lbCR;
  if (Text.find('\x15') != std::string_view::npos) return lbNL;
  if (Text.find('\x0C') != std::string_view::npos) return lbFF;
  if (Text.find("\xC2\x85") != std::string_view::npos) return lbNEL;
  if (Text.find("\xE2\x80\xA8") != std::string_view::npos) return lbLS;
  if (Text.find("\xE2\x80\xA9") != std::string_view::npos) return lbPS;
  if (Text.find('\x0B') != std::string_view::npos) return lbVT;
  return 0;
}

std::string LineBreakIDToStr(TLineBreakID ID) {
  if (ID == lbNoChar || ID == lbFixedLength) return std::string();
  const TLineBreakRec* r = FindLineBreak(ID);
  if (!r) return "\r\n";
  return std::string(r->Str, r->StrLen);
}

TLineBreakID LineBreakStrToID(std::string_view S, TLineBreakID Default) {
  if (S.empty()) return lbNoChar;
  for (const auto& r : LineBreakTable)
    if (r.StrLen > 0 && S == std::string_view(r.Str, r.StrLen)) return r.ID;
  return Default;
}

std::string LineBreakOfText(std::string_view Text) { return LineBreakIDToStr(DetectLineBreak(Text)); }

std::string LineBreakName(TLineBreakID ID, bool Long) {
  switch (ID) {
    case lbAutoDetect: return Long ? "Auto Detect" : "AUTO";
    case lbKeep: return Long ? "Keep" : "KEEP";
    case lbSystem: return Long ? "System" : "SYSTEM";
    case lbBinary: return "BINARY";
    default: break;
  }
  const TLineBreakRec* r = FindLineBreak(ID);
  if (!r) return Long ? "Unknown" : "UNKOWN";
  return (Long || !r->ShortName) ? r->LongName : r->ShortName;
}

TLineBreakID LineBreakKeyToID(std::string_view Key) {
  size_t b = 0, e = Key.size();
  while (b < e && static_cast<unsigned char>(Key[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(Key[e - 1]) <= 32) --e;
  std::string k = LowerAscii(Key.substr(b, e - b));
  if (k == "keep") return lbKeep;
  if (k == "system") return lbSystem;
  if (k == "binary") return lbBinary;
  if (k == "auto" || k == "autodetect") return lbAutoDetect;
  for (const auto& r : LineBreakTable)
    if (r.ID != lbNoChar && k == r.Key) return r.ID;
  return lbSystem;
}

int32_t ExplodeAtLineBreak(TStrArray& Arr, std::string_view Text) {
  return Explode(Arr, LineBreakOfText(Text), Text);
}

int32_t CountLineBreaks(std::string_view Text, TLineBreakID ID) {
  std::string s = LineBreakIDToStr(ID);
  if (s.empty()) return 0;
  int64_t n = 0;
  size_t p = 0;
  while ((p = Text.find(s, p)) != std::string_view::npos) {
    ++n;
    p += s.size();
  }
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

void LineBreakParamList(bool Auto, bool Keep, bool System, bool Basic, bool Extended, bool Tab,
                        bool CustomStr, bool CustomStrs, bool CustomCP, bool CustomCPs,
                        bool FixedLength, bool NoChar, TLineBreakParamArray& List) {
  List.clear();
  auto add = [&](uint32_t id, const char* key, std::string caption, bool hasValue) {
    List.push_back(TLineBreakParamRec{id, key, std::move(caption), hasValue});
  };
  auto addTable = [&](std::initializer_list<TLineBreakID> ids) {
    for (TLineBreakID id : ids) add(id, FindLineBreak(id)->Key, LineBreakName(id, true), false);
  };
  if (Auto) add(1, "auto", "AUTO", false);
  if (Keep) add(2, "keep", "KEEP", false);
  if (System) add(3, "system", "SYSTEM", false);
  if (Basic) addTable({1310, 10, 13});
  if (Extended) addTable({21, 6, 37, 155, 29, 30, 31, 12, 85, 2028, 2029, 11});
  if (Tab) add(9, "tab", "Tab", false);
  if (CustomStr) add(110, "customstr-", "Custom String", true);
  if (CustomCP) add(120, "customcp-", "Code Point(s)", true);
  if (CustomStrs) add(111, "customstrs-", "Custom Strings", true);
  if (CustomCPs) add(121, "customcps-", "Code Points", true);
  if (FixedLength) add(130, "fixedlength-", "Fixed Line Length", true);
  if (NoChar) add(7, "nochar", "No Linebreak Character", false);
}

bool ParseLineBreakParamStr(std::string_view S, TLineBreakID& ID, std::string& CustomStr,
                            int32_t& CustomInt) {
  ID = 0;
  CustomStr.clear();
  CustomInt = 0;
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= 32) --e;
  std::string key = LowerAscii(S.substr(b, e - b));
  if (ParamKeyToID(key, ID)) return true;
  ID = 0;
  size_t dash = S.find('-');
  if (dash == std::string_view::npos) return false;
  std::string prefix = LowerAscii(S.substr(0, dash)) + "-";
  std::string_view value = S.substr(dash + 1);
  if (prefix == "fixedlength-") {
    ID = lbFixedLength;
    CustomInt = DecimalOrZero(value);
    return true;
  }
  if (prefix == "customstrs-") ID = lbCustomStrs;
  else if (prefix == "customstr-") ID = lbCustomStr;
  else if (prefix == "customcps-") ID = lbCustomCPs;
  else if (prefix == "customcp-") ID = lbCustomCP;
  else return false;
  CustomStr = std::string(value);
  return true;
}

bool LineBreakParamToStr(TLineBreakID ID, std::string_view CustomStr, int32_t CustomInt,
                         std::string& S) {
  S.clear();
  switch (ID) {
    case lbAutoDetect: S = "auto"; return true;
    case lbKeep: S = "keep"; return true;
    case lbSystem: S = "system"; return true;
    case lbCustomStr: S = "customstr-" + std::string(CustomStr); return true;
    case lbCustomStrs: S = "customstrs-" + std::string(CustomStr); return true;
    case lbCustomCP: S = "customcp-" + std::string(CustomStr); return true;
    case lbCustomCPs: S = "customcps-" + std::string(CustomStr); return true;
    case lbFixedLength: S = "fixedlength-" + std::to_string(CustomInt); return true;
    default: break;
  }
  const TLineBreakRec* r = FindLineBreak(ID);
  if (!r) return false;
  S = r->Key;
  return true;
}

// ---------------------------------------------------------------------------------------
// TLineBreakParamObj

TLineBreakParamObj::TLineBreakParamObj(TLineBreakID LineBreakType, std::string CustomStr,
                                       int32_t CustomInt)
    : LineBreakType(LineBreakType), FCustomStr(std::move(CustomStr)), FCustomInt(CustomInt) {}

std::string TLineBreakParamObj::GetParamStr() const {
  std::string s;
  if (!LineBreakParamToStr(LineBreakType, FCustomStr, FCustomInt, s)) return std::string();
  return s;
}

void TLineBreakParamObj::SetParamStr(std::string_view S) {
  TLineBreakID id;
  std::string custom;
  int32_t ci;
  if (!ParseLineBreakParamStr(S, id, custom, ci)) return;
  LineBreakType = id;
  FCustomStr = std::move(custom);
  FCustomInt = ci;
  CustomStrings.clear();
  if (id == lbCustomStrs || id == lbCustomCPs) {
    ExplodeQuoted(CustomStrings, FCustomStr, ",", "\"");
    if (id == lbCustomCPs)
      for (auto& item : CustomStrings) item = ParseCodePointNotation(item);
    UpdateSingleChars();
  }
}

void TLineBreakParamObj::UpdateSingleChars() {
  AllSingleChars = true;
  for (const auto& s : CustomStrings)
    if (s.size() != 1) AllSingleChars = false;
  for (bool& b : SingleChars) b = false;
  if (AllSingleChars)
    for (const auto& s : CustomStrings) SingleChars[static_cast<unsigned char>(s[0])] = true;
}

TLineBreakID TLineBreakParamObj::ResolveID(TLineBreakID DetectedID) const {
  return (LineBreakType == lbAutoDetect || LineBreakType == lbKeep) ? DetectedID : LineBreakType;
}

std::string TLineBreakParamObj::GetLineBreakStr(TLineBreakID DetectedID) const {
  switch (LineBreakType) {
    case lbAutoDetect:
    case lbKeep:
      return LineBreakIDToStr(DetectedID);
    case lbNoChar:
    case lbFixedLength:
      return std::string();
    case lbCustomStr:
    case lbCustomStrs:
      return FCustomStr;
    case lbCustomCP:
    case lbCustomCPs:
      return ParseCodePointNotation(FCustomStr);
    default:
      return LineBreakIDToStr(LineBreakType);
  }
}

// ---------------------------------------------------------------------------------------
// TLineBreakManagerObj

TLineBreakManagerObj::TLineBreakManagerObj(TLineBreakID ReadType, TLineBreakID WriteType)
    : FRead(std::make_unique<TLineBreakParamObj>(ReadType, "", 0)),
      FWrite(std::make_unique<TLineBreakParamObj>(WriteType, "", 0)),
      FExplodeWithQuotes(std::make_unique<TLBMQuoteObj>()),
      FStoredMixedLineBreaks(std::make_unique<TStoredMixedLineBreaksObj>()) {}

TLineBreakManagerObj::~TLineBreakManagerObj() = default;

const TLineBreakParamObj& TLineBreakManagerObj::WriteSource() const {
  return (FWrite->Keep() && !FRead->AutoDetect()) ? *FRead : *FWrite;
}

TLineBreakID TLineBreakManagerObj::CurrentLineBreakID() const {
  if (!FirstReadDone) return FRead->ResolveID(LineBreakOldFile);
  return WriteLineBreakID();
}

TLineBreakID TLineBreakManagerObj::WriteLineBreakID() const {
  return WriteSource().ResolveID(LineBreakOldFile);
}

std::string TLineBreakManagerObj::GetCurrentLineBreak(bool MarkRead) {
  if (!FirstReadDone) {
    std::string s = FRead->GetLineBreakStr(LineBreakOldFile);
    if (MarkRead) FirstReadDone = true;
    return s;
  }
  return GetWriteLineBreak();
}

std::string TLineBreakManagerObj::GetWriteLineBreak() const {
  return WriteSource().GetLineBreakStr(LineBreakOldFile);
}

void TLineBreakManagerObj::GetExplodeLineBreaks(bool MarkRead, TStrArray& Arr) {
  if (IsMultiType(CurrentLineBreakID())) {
    Arr = FRead->CustomStrings;
    FirstReadDone = MarkRead;
    return;
  }
  Arr.clear();
  Arr.push_back(GetCurrentLineBreak(MarkRead));
}

bool TLineBreakManagerObj::IsSingleLineBreak() const {
  if (FRead->LineBreakType == lbFixedLength) return false;
  TLineBreakID id = CurrentLineBreakID();
  return !(IsMultiType(id) || id == lbFixedLength);
}

bool TLineBreakManagerObj::HasMultipleLineBreaks() const {
  return IsMultiType(CurrentLineBreakID());
}
