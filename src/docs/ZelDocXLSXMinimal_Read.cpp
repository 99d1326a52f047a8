// Reading the cell texts of an XLSX workbook's first worksheet. The worksheet and the
// shared strings are read as they are unpacked, element by element, without a tree of
// the whole part: what stays in memory is the table itself.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ZelDocDOM.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelZIPObjects.h"

namespace {

// The largest sheet spreadsheet programs make: 16384 columns, 1048576 rows.
constexpr int32_t MaxSheetColumns = 16384;
constexpr int32_t MaxSheetRows = 1048576;
// The most bytes of a worksheet part read: its size costs time, not memory (the most cells
// read, at a few hundred bytes of markup each, stay well below it).
constexpr uint64_t MaxStreamedEntrySize = 1ull * 1024 * 1024 * 1024;
// A single tag longer than this is no tag of a spreadsheet.
constexpr size_t MaxTagSize = 16 * 1024 * 1024;

// The value of the attribute Name in the text of a start tag (after the element name);
// empty when it is not there.
std::string TagAttribute(std::string_view Tag, std::string_view Name) {
  size_t I = 0;
  const size_t N = Tag.size();
  auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
  while (I < N) {
    while (I < N && (Blank(Tag[I]) || Tag[I] == '/')) ++I;
    const size_t NameStart = I;
    while (I < N && !Blank(Tag[I]) && Tag[I] != '=') ++I;
    const std::string_view AttrName = Tag.substr(NameStart, I - NameStart);
    while (I < N && Blank(Tag[I])) ++I;
    if (I >= N || Tag[I] != '=') continue;
    ++I;
    while (I < N && Blank(Tag[I])) ++I;
    if (I >= N || (Tag[I] != '"' && Tag[I] != '\'')) continue;
    const char Quote = Tag[I++];
    const size_t End = Tag.find(Quote, I);
    if (End == std::string_view::npos) return std::string();
    if (AttrName == Name) return DOMDecodeEntities(Tag.substr(I, End - I));
    I = End + 1;
  }
  return std::string();
}

// Walks XML text handed over in pieces and tells the handler of every start tag (local
// name, the tag's text after the name, whether it closes itself), end tag and text, as
// written (the handler decodes). Comments, processing instructions and declarations are
// skipped; CDATA content comes as text with its ampersands escaped.
template <class THandler>
class TXMLPieceReader {
public:
  explicit TXMLPieceReader(THandler& H) : FH(H) {}

  // False when a tag grows beyond any plausible size or the handler stops.
  bool Feed(std::string_view Piece) {
    FBuf.append(Piece);
    const char* B = FBuf.data();
    const char* P = B + FPos;
    const char* E = B + FBuf.size();
    while (P < E && !FH.Stopped()) {
      if (*P != '<') {
        const void* L = std::memchr(P, '<', static_cast<size_t>(E - P));
        const char* T = L ? static_cast<const char*>(L) : E;
        FH.Text(std::string_view(P, static_cast<size_t>(T - P)));
        P = T;
        continue;
      }
      const std::string_view Rest(P, static_cast<size_t>(E - P));
      if (Rest.size() < 2) break;
      if (P[1] == '!' || P[1] == '?') {
        std::string_view Close = P[1] == '?' ? "?>" : ">";
        size_t From = 2;
        const bool MayBeLonger = Rest.size() < 9;
        if (Rest.substr(0, 4) == "<!--") {
          Close = "-->";
          From = 4;
        } else if (Rest.substr(0, 9) == "<![CDATA[") {
          Close = "]]>";
          From = 9;
        } else if (P[1] == '!' && MayBeLonger && (std::string_view("<![CDATA[").substr(0, Rest.size()) == Rest ||
                                                  std::string_view("<!--").substr(0, Rest.size()) == Rest)) {
          break;  // the start of a comment or CDATA section: wait for more
        }
        const size_t End = Rest.find(Close, From);
        if (End == std::string_view::npos) break;
        if (Close == "]]>") {
          std::string Escaped;
          for (char C : Rest.substr(From, End - From)) {
            if (C == '&') Escaped += "&amp;";
            else if (C == '<') Escaped += "&lt;";
            else Escaped += C;
          }
          FH.Text(Escaped);
        }
        P += End + Close.size();
        continue;
      }
      // An element tag: it ends at the first ">" outside a quoted attribute value.
      const char* Q = P + 1;
      char Quote = 0;
      while (Q < E) {
        const char C = *Q;
        if (Quote) {
          if (C == Quote) Quote = 0;
        } else if (C == '"' || C == '\'') {
          Quote = C;
        } else if (C == '>') {
          break;
        }
        ++Q;
      }
      if (Q >= E) break;
      std::string_view Tag(P + 1, static_cast<size_t>(Q - P - 1));
      P = Q + 1;
      const bool IsEnd = !Tag.empty() && Tag.front() == '/';
      if (IsEnd) Tag.remove_prefix(1);
      const bool SelfClosing = !IsEnd && !Tag.empty() && Tag.back() == '/';
      if (SelfClosing) Tag.remove_suffix(1);
      size_t NameEnd = 0;
      while (NameEnd < Tag.size() && Tag[NameEnd] != ' ' && Tag[NameEnd] != '\t' &&
             Tag[NameEnd] != '\r' && Tag[NameEnd] != '\n')
        ++NameEnd;
      std::string_view Name = Tag.substr(0, NameEnd);
      const size_t Colon = Name.find(':');
      if (Colon != std::string_view::npos) Name.remove_prefix(Colon + 1);
      if (IsEnd) {
        FH.End(Name);
      } else {
        FH.Start(Name, Tag.substr(NameEnd));
        if (SelfClosing) FH.End(Name);
      }
    }
    FPos = static_cast<size_t>(P - B);
    if (FPos == FBuf.size()) {
      FBuf.clear();
      FPos = 0;
    } else if (FPos >= FBuf.size() / 2) {
      FBuf.erase(0, FPos);
      FPos = 0;
    }
    if (FBuf.size() - FPos > MaxTagSize) FTagTooLong = true;
    return !FH.Stopped() && !FTagTooLong;
  }
  // Whether reading stopped at a tag beyond any plausible size.
  bool TagTooLong() const { return FTagTooLong; }

private:
  THandler& FH;
  std::string FBuf;
  size_t FPos = 0;
  bool FTagTooLong = false;
};

// Text as it is written collected into a string, with a bound on its size.
struct TTextBudget {
  int64_t Bytes = 0;
  int64_t Max = 0;
  bool Exceeded = false;
  bool Add(std::string& Target, std::string_view Text) {
    Bytes += static_cast<int64_t>(Text.size());
    if (Bytes > Max) {
      Exceeded = true;
      return false;
    }
    Target.append(Text);
    return true;
  }
};

// The shared strings: the text runs of every "si" in order (phonetic guides left out).
struct TSharedStringsHandler {
  TSharedStringsHandler(TStrArray& AShared, int64_t MaxTextBytes) : Shared(AShared) {
    Budget.Max = MaxTextBytes;
  }
  TStrArray& Shared;
  TTextBudget Budget;
  int32_t SiDepth = 0;
  bool InPhonetic = false, InText = false;
  std::string Current;

  bool Stopped() const { return Budget.Exceeded; }
  void Start(std::string_view Name, std::string_view) {
    if (Name == "si") {
      if (SiDepth++ == 0) Current.clear();
    } else if (SiDepth > 0 && Name == "rPh") {
      InPhonetic = true;
    } else if (SiDepth > 0 && Name == "t" && !InPhonetic) {
      InText = true;
    }
  }
  void End(std::string_view Name) {
    if (Name == "si" && SiDepth > 0 && --SiDepth == 0) {
      Shared.push_back(DOMDecodeEntities(Current));
      InText = InPhonetic = false;
    } else if (Name == "rPh") {
      InPhonetic = false;
    } else if (Name == "t") {
      InText = false;
    }
  }
  void Text(std::string_view T) {
    if (InText) Budget.Add(Current, T);
  }
};

// A number as the text a spreadsheet shows for it in a cell of the General format: whole
// numbers below 2^53 with all their digits; others rounded to 15 significant digits,
// in plain decimal notation from 1E-9 up to below 1E+15 as long as that takes at most 16
// decimals, else in exponent notation ("1.5E-10", "1.23456789012346E+017"). Text that is
// no finite number stays as it is.
std::string NumberValueText(const std::string& V) {
  const std::string T = TrimStr(V);
  double D;
  const auto R = std::from_chars(T.data(), T.data() + T.size(), D);
  if (T.empty() || R.ec != std::errc() || R.ptr != T.data() + T.size() || !std::isfinite(D))
    return V;
  if (D == 0) return "0";
  const double A = std::fabs(D);
  std::string Out = D < 0 ? "-" : "";
  char Buf[64];
  if (A < 9007199254740992.0 && A == std::trunc(A)) {
    std::snprintf(Buf, sizeof Buf, "%.0f", A);
    return Out + Buf;
  }
  // The shortest digits that read back as the number, with their exponent, then rounded
  // to 15 significant digits (the exponent may grow by one).
  const auto W = std::to_chars(Buf, Buf + sizeof Buf, A, std::chars_format::scientific);
  const std::string_view Sci(Buf, static_cast<size_t>(W.ptr - Buf));
  const size_t EAt = Sci.find('e');
  int Exponent = 0;
  std::from_chars(Sci.data() + EAt + (Sci[EAt + 1] == '+' ? 2 : 1), Sci.data() + Sci.size(), Exponent);
  std::string Digits;
  for (char C : Sci.substr(0, EAt))
    if (C != '.') Digits += C;
  int Rounded = Exponent;
  if (Digits.size() > 15) {
    const bool Up = Digits[15] >= '5';
    Digits.resize(15);
    if (Up) {
      size_t I = Digits.size();
      while (I > 0 && Digits[I - 1] == '9') Digits[--I] = '0';
      if (I == 0) {
        Digits.insert(Digits.begin(), '1');
        Digits.pop_back();
        ++Rounded;
      } else {
        ++Digits[I - 1];
      }
    }
  }
  while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();
  const int Count = static_cast<int>(Digits.size());
  const int Decimals = std::max(0, Count - 1 - Rounded);
  if (Exponent <= 14 && Exponent >= -9 && Decimals <= 16) {
    if (Rounded >= 0) {
      const size_t Whole = static_cast<size_t>(Rounded) + 1;
      if (Digits.size() <= Whole) return Out + Digits + std::string(Whole - Digits.size(), '0');
      return Out + Digits.substr(0, Whole) + "." + Digits.substr(Whole);
    }
    return Out + "0." + std::string(static_cast<size_t>(-Rounded - 1), '0') + Digits;
  }
  Out += Digits.substr(0, 1);
  if (Count > 1) Out += "." + Digits.substr(1);
  std::snprintf(Buf, sizeof Buf, Rounded < 0 ? "E-%02d" : "E+%03d", std::abs(Rounded));
  return Out + Buf;
}

// The text a cell shows: shared and inline strings as they are, numbers as a General cell
// shows them, booleans as TRUE or FALSE, formulas as their cached value (their formula
// text when no value was stored, or an empty one), errors as their code. The parts are
// given as written, entities not yet decoded.
std::string CellValue(const std::string& T, bool HaveV, const std::string& VRaw,
                      const std::string& FRaw, bool HaveIs, const std::string& IsRaw,
                      const std::string& TRaw, const TStrArray& Shared) {
  if (T == "s") {
    int32_t I;
    const std::string V = DOMDecodeEntities(VRaw);
    if (!V.empty() && TryStrToInt(V, I) && I >= 0 && static_cast<size_t>(I) < Shared.size())
      return Shared[static_cast<size_t>(I)];
    return std::string();
  }
  // The text runs of the inline string (one plain "t", or "t" inside rich runs).
  if (T == "inlineStr") return DOMDecodeEntities(HaveIs ? IsRaw : TRaw);
  std::string Value = HaveV ? DOMDecodeEntities(VRaw) : std::string();
  if (Value.empty()) {
    const std::string F = TrimStr(DOMDecodeEntities(FRaw));
    return F.empty() ? std::string() : "=" + F;
  }
  if (T.empty() || T == "n") return NumberValueText(Value);
  if (T == "b") {
    const std::string B = TrimStr(Value);
    if (B == "1") return "TRUE";
    if (B == "0") return "FALSE";
  }
  return Value;  // "str", "e", "d" and unknown types: the stored text
}

}  // namespace

bool TDocXLSXMinimal::ParseCellReference(const std::string& Reference, int32_t& Column,
                                         int32_t& Row) {
  Column = 0;
  Row = 0;
  if (Reference.size() < 2) return false;
  const size_t D = Reference.find_first_of("0123456789");
  if (D == 0 || D == std::string::npos) return false;
  int32_t N;
  if (!TryStrToInt(std::string_view(Reference).substr(D), N)) return false;
  const std::string_view L = std::string_view(Reference).substr(0, D);
  auto Code = [&](size_t I) { return static_cast<int32_t>(static_cast<unsigned char>(L[I])); };
  int32_t C;
  switch (L.size()) {
    case 1: C = Code(0) - 65; break;
    case 2: C = (Code(0) - 64) * 26 + (Code(1) - 64) - 1; break;
    case 3: C = (Code(0) - 64) * 676 + (Code(1) - 64) * 26 + (Code(2) - 64) - 1; break;
    default: return false;
  }
  Column = C;
  Row = static_cast<int32_t>(static_cast<int64_t>(N) - 1);
  if (N == INT32_MIN) Row = -1;
  return Row >= 0 && Column >= 0;
}

namespace {

// The cells of the worksheet's first "sheetData", stored into the table as they come:
// each row as long as its own cells need (the caller makes the rows equally long at the
// end, so the time grows with the cells, not with rows times columns).
struct TSheetHandler {
  TSheetHandler(TStrArray2D& AData, const TStrArray& AShared, int64_t AMaxCells, int64_t AMaxTextBytes)
      : Data(AData), Shared(AShared), MaxCells(AMaxCells), MaxTextBytes(AMaxTextBytes) {}
  TStrArray2D& Data;
  const TStrArray& Shared;
  int64_t MaxCells = 0, MaxTextBytes = 0;
  const char* Error = nullptr;
  bool SawSheetData = false, InSheetData = false, SheetDataEnded = false, InCell = false,
       InPhonetic = false;
  int32_t RowDepth = 0, IsDepth = 0;
  int32_t Widest = -1;
  int64_t TextBytes = 0;
  // The cell being read: its attributes and parts as written.
  std::string R, T, V, F, Is, TText;
  bool HaveV = false, HaveF = false, HaveIs = false, HaveT = false;
  std::string* Capture = nullptr;
  int64_t Captured = 0;

  bool Stopped() const { return Error != nullptr; }

  void Start(std::string_view Name, std::string_view Tag) {
    if (!InSheetData) {
      if (Name == "sheetData" && !SawSheetData) SawSheetData = InSheetData = true;
      return;
    }
    if (Name == "row") {
      ++RowDepth;
    } else if (Name == "c") {
      if (RowDepth == 0 || InCell) return;
      InCell = true;
      R = TagAttribute(Tag, "r");
      T = TagAttribute(Tag, "t");
      V.clear();
      F.clear();
      Is.clear();
      TText.clear();
      HaveV = HaveF = HaveIs = HaveT = InPhonetic = false;
      IsDepth = 0;
      Captured = 0;
    } else if (!InCell) {
      return;
    } else if (Name == "is") {
      ++IsDepth;
      HaveIs = true;
    } else if (Name == "rPh") {
      InPhonetic = true;
    } else if (Name == "v" && IsDepth == 0) {
      if (!HaveV) Capture = &V;
      HaveV = true;
    } else if (Name == "f" && IsDepth == 0) {
      if (!HaveF) Capture = &F;
      HaveF = true;
    } else if (Name == "t") {
      if (IsDepth > 0) {
        if (!InPhonetic) Capture = &Is;
      } else if (!HaveT) {
        HaveT = true;
        Capture = &TText;
      }
    }
  }

  void End(std::string_view Name) {
    if (!InSheetData) return;
    if (Name == "sheetData") {
      InSheetData = false;
      SheetDataEnded = true;
    } else if (Name == "row") {
      if (RowDepth > 0) --RowDepth;
    } else if (Name == "c") {
      if (InCell) EndCell();
    } else if (Name == "is") {
      if (IsDepth > 0) --IsDepth;
    } else if (Name == "rPh") {
      InPhonetic = false;
    } else if (Name == "v" || Name == "f" || Name == "t") {
      Capture = nullptr;
    }
  }

  void Text(std::string_view Text) {
    if (!Capture) return;
    Captured += static_cast<int64_t>(Text.size());
    if (TextBytes + Captured > MaxTextBytes) {
      Error = "the worksheet holds too much text";
      return;
    }
    Capture->append(Text);
  }

  void EndCell() {
    InCell = false;
    Capture = nullptr;
    std::string Value = CellValue(T, HaveV, V, F, HaveIs, Is, TText, Shared);
    int32_t Col, Row;
    if (Value.empty() || !TDocXLSXMinimal::ParseCellReference(R, Col, Row)) return;
    if (Col >= MaxSheetColumns || Row >= MaxSheetRows) return;
    // One shared text used by many cells is copied into each: bound what that adds up to.
    TextBytes += static_cast<int64_t>(Value.size());
    if (TextBytes > MaxTextBytes) {
      Error = "the worksheet holds too much text";
      return;
    }
    const int64_t NewRows = std::max<int64_t>(static_cast<int64_t>(Data.size()), Row + 1);
    const int64_t NewWidth = std::max<int64_t>(Widest, Col) + 1;
    if (NewRows * NewWidth > MaxCells) {
      Error = "the worksheet has too many cells";
      return;
    }
    if (static_cast<size_t>(Row) >= Data.size()) Data.resize(static_cast<size_t>(Row) + 1);
    Widest = std::max(Widest, Col);
    TStrArray& Target = Data[static_cast<size_t>(Row)];
    if (Target.size() <= static_cast<size_t>(Col)) Target.resize(static_cast<size_t>(Col) + 1);
    Target[static_cast<size_t>(Col)] = std::move(Value);
  }
};

}  // namespace

bool TDocXLSXMinimal::LoadFromFile(const std::string& FileName) {
  SetData(TStrArray2D());
  ErrorText.clear();
  std::error_code Ec;
  if (!std::filesystem::is_regular_file(FileName, Ec)) return false;
  TStrArray Shared;
  TSheetHandler Sheet(Data, Shared, MaxReadCells, MaxReadTextBytes);
  try {
    TZipFileExtractor Z(FileName);
    TSharedStringsHandler SharedHandler(Shared, MaxReadTextBytes);
    TXMLPieceReader<TSharedStringsHandler> SharedReader(SharedHandler);
    Z.ExtractFilePieces("xl/sharedStrings.xml", MaxReadEntrySize,
                        [&](std::string_view Piece) { return SharedReader.Feed(Piece); });
    if (SharedHandler.Budget.Exceeded || SharedReader.TagTooLong()) {
      ErrorText = SharedReader.TagTooLong() ? "the shared strings are damaged"
                                            : "the shared strings hold too much text";
      return false;
    }
    TXMLPieceReader<TSheetHandler> SheetReader(Sheet);
    bool Any = false;
    Z.ExtractFilePieces("xl/worksheets/sheet1.xml", MaxStreamedEntrySize, [&](std::string_view Piece) {
      Any = Any || !Piece.empty();
      return SheetReader.Feed(Piece);
    });
    if (!Any) return false;
    if (SheetReader.TagTooLong()) {
      Data.clear();
      ErrorText = "the worksheet is damaged";
      return false;
    }
  } catch (const std::exception& E) {
    Data.clear();
    ErrorText = E.what();
    return false;
  }
  if (Sheet.Error) {
    Data.clear();
    ErrorText = Sheet.Error;
    return false;
  }
  if (!Sheet.SawSheetData) {
    Data.clear();
    return false;
  }
  // A worksheet cut off inside its sheet data is damaged: what it holds is not all.
  if (!Sheet.SheetDataEnded) {
    Data.clear();
    ErrorText = "the worksheet ends inside its sheet data";
    return false;
  }
  for (auto& R : Data) R.resize(static_cast<size_t>(Sheet.Widest) + 1);
  return true;
}
