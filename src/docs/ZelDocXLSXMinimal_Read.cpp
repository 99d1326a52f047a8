// Reading the cell texts of an XLSX workbook's first worksheet. The worksheet and the
// shared strings are read as they are unpacked, element by element, without a tree of
// the whole part: what stays in memory is the shared strings and the table itself, their
// texts bounded by the free memory, what each shared string costs beyond its text by the
// file's size.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ZelDocDOM.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelDocXMLPieces.h"
#include "ZelZIPObjects.h"

namespace {

// The largest sheet spreadsheet programs make: 16384 columns, 1048576 rows.
constexpr int32_t MaxSheetColumns = 16384;
constexpr int32_t MaxSheetRows = 1048576;
// The most bytes of a worksheet or shared-strings part read.
constexpr uint64_t MaxStreamedEntrySize = 16ull * 1024 * 1024 * 1024;

// The shared strings, one after another in one text: string i ends at Ends[i].
struct TSharedStrings {
  std::string Text;
  std::vector<uint64_t> Ends;
  size_t Count() const { return Ends.size(); }
  std::string_view View(size_t I) const {
    const uint64_t From = I == 0 ? 0 : Ends[I - 1];
    return std::string_view(Text).substr(static_cast<size_t>(From), static_cast<size_t>(Ends[I] - From));
  }
  std::string At(size_t I) const { return std::string(View(I)); }
};

// The shared strings: the text runs of every "si" in order (phonetic guides left out).
// Each string held costs its end against the file's budget, an empty one too; their texts
// count against the free memory.
struct TSharedStringsHandler {
  TSharedStringsHandler(TSharedStrings& AShared, TSheetReadBounds& ABounds, const std::atomic<bool>* AStop)
      : Shared(AShared), Bounds(ABounds), Stop(AStop) {}
  TSharedStrings& Shared;
  TSheetReadBounds& Bounds;
  const std::atomic<bool>* Stop;
  const char* Error = nullptr;
  int32_t SiDepth = 0;
  bool InPhonetic = false, InText = false;
  std::string Current;

  bool Stopped() const { return Error || (Stop && Stop->load(std::memory_order_relaxed)); }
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
      const std::string Text = DOMDecodeEntities(Current);
      // Its end and its text: the room they grow into counts, the moment of growing too.
      if (!Bounds.File.Grow(Shared.Ends, 1, sizeof(uint64_t))) {
        Error = "the shared strings are too many for the file's size";
        return;
      }
      if (!Bounds.Memory.Grow(Shared.Text, Text.size(), 1)) {
        Error = "the shared strings need more memory than is free";
        return;
      }
      Shared.Text += Text;
      Shared.Ends.push_back(Shared.Text.size());
      InText = InPhonetic = false;
    } else if (Name == "rPh") {
      InPhonetic = false;
    } else if (Name == "t") {
      InText = false;
    }
  }
  void Text(std::string_view T) {
    if (!InText) return;
    if (Current.size() + T.size() > SheetMaxCellText) {
      Error = SheetCellTooLong;
      return;
    }
    Current.append(T);
  }
};

// A number as the text a spreadsheet shows for it in a cell of the General format: whole
// numbers below 2^53 with all their digits; others rounded to 15 significant digits,
// in plain decimal notation from 1E-9 up to below 1E+15 as long as that takes at most 16
// decimals, else in exponent notation ("1.5E-10", "1.23456789012346E+017"). Text that is
// no finite number stays as it is.
}  // namespace

std::string SheetNumberText(const std::string& V) {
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

namespace {

// The text a cell shows: shared and inline strings as they are, numbers as a General cell
// shows them, booleans as TRUE or FALSE, formulas as their cached value (their formula
// text when no value was stored, or an empty one), errors as their code. The parts are
// given as written, entities not yet decoded.
// The number of the shared string a cell of the type "s" shows; -1 for none.
int64_t SharedIndex(const std::string& VRaw, const TSharedStrings& Shared) {
  int32_t I;
  const std::string V = DOMDecodeEntities(VRaw);
  if (!V.empty() && TryStrToInt(V, I) && I >= 0 && static_cast<size_t>(I) < Shared.Count()) return I;
  return -1;
}

std::string CellValue(const std::string& T, bool HaveV, const std::string& VRaw,
                      const std::string& FRaw, bool HaveIs, const std::string& IsRaw,
                      const std::string& TRaw, const TSharedStrings& Shared) {
  if (T == "s") {
    const int64_t I = SharedIndex(VRaw, Shared);
    return I < 0 ? std::string() : Shared.At(static_cast<size_t>(I));
  }
  // The text runs of the inline string (one plain "t", or "t" inside rich runs).
  if (T == "inlineStr") return DOMDecodeEntities(HaveIs ? IsRaw : TRaw);
  std::string Value = HaveV ? DOMDecodeEntities(VRaw) : std::string();
  if (Value.empty()) {
    const std::string F = TrimStr(DOMDecodeEntities(FRaw));
    return F.empty() ? std::string() : "=" + F;
  }
  if (T.empty() || T == "n") return SheetNumberText(Value);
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

// The cells of the worksheet's first "sheetData" with a value, handed on as they come: each
// to OnCell, or in runs to OnRow (neighbours in a row that show one shared string joined).
struct TSheetHandler {
  TSheetHandler(const TSharedStrings& AShared, TSheetReadBounds& ABounds, const TSheetCellFunc* AOnCell,
                const TSheetRowFunc* AOnRow, const std::atomic<bool>* AStop)
      : Shared(AShared), Bounds(ABounds), OnCell(AOnCell), OnRow(AOnRow), Stop(AStop) {}
  const TSharedStrings& Shared;
  TSheetReadBounds& Bounds;
  const TSheetCellFunc* OnCell;
  const TSheetRowFunc* OnRow;
  const std::atomic<bool>* Stop;
  // The run not handed on yet: its row, first column and cells, and its shared string (-1:
  // Text is the cell's own).
  struct TRun {
    bool Any = false;
    int32_t Row = 0, Column = 0, Count = 0;
    int64_t Shared = -1;
    std::string Text;
  } Run;
  const char* Error = nullptr;
  bool Ended = false;  // OnCell asked to stop
  bool SawSheetData = false, InSheetData = false, SheetDataEnded = false, InCell = false,
       InPhonetic = false;
  int32_t RowDepth = 0, IsDepth = 0;
  // The cell being read: its attributes and parts as written.
  std::string R, T, V, F, Is, TText;
  bool HaveV = false, HaveF = false, HaveIs = false, HaveT = false;
  std::string* Capture = nullptr;
  int64_t Captured = 0;

  bool Stopped() const { return Error || Ended || (Stop && Stop->load(std::memory_order_relaxed)); }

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
      R = XMLTagAttribute(Tag, "r");
      T = XMLTagAttribute(Tag, "t");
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
      HandRun();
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
    if (Captured > static_cast<int64_t>(SheetMaxCellText)) {
      Error = SheetCellTooLong;
      return;
    }
    Capture->append(Text);
  }

  void EndCell() {
    InCell = false;
    Capture = nullptr;
    // In runs a shared string is not copied.
    const int64_t Index = OnRow && T == "s" ? SharedIndex(V, Shared) : -1;
    std::string Value = Index >= 0 ? std::string() : CellValue(T, HaveV, V, F, HaveIs, Is, TText, Shared);
    const size_t Size = Index >= 0 ? Shared.View(static_cast<size_t>(Index)).size() : Value.size();
    int32_t Col, Row;
    if (Size == 0 || !TDocXLSXMinimal::ParseCellReference(R, Col, Row)) return;
    if (Col >= MaxSheetColumns || Row >= MaxSheetRows) return;
    if (OnRow) {
      if (Index >= 0 && Run.Any && Run.Shared == Index && Run.Row == Row && int64_t{Run.Column} + Run.Count == Col) {
        ++Run.Count;
        return;
      }
      HandRun();
      if (Ended) return;
      Run.Any = true;
      Run.Row = Row;
      Run.Column = Col;
      Run.Count = 1;
      Run.Shared = Index;
      Run.Text = std::move(Value);
      return;
    }
    // One shared text used by many cells is copied into each: what that adds up to counts
    // as a repetition (the table counts what it holds itself).
    if (T == "s" && !Bounds.Repeat(0, static_cast<int64_t>(Value.size()), "the worksheet has too many cells", Error))
      return;
    if (!(*OnCell)(Row, Col, Value)) Ended = true;
  }

  // Hands the run on that was not handed on yet.
  void HandRun() {
    if (!Run.Any) return;
    Run.Any = false;
    const TSheetCellRun Cells[] = {
        {Run.Column, Run.Count, Run.Shared >= 0 ? Shared.View(static_cast<size_t>(Run.Shared)) : Run.Text, Run.Shared}};
    if (!(*OnRow)(Run.Row, 1, Cells)) Ended = true;
  }
};

}  // namespace

bool TDocXLSXMinimal::ReadCells(const std::string& FileName, const TSheetCellFunc& OnCell,
                                const std::atomic<bool>* Stop) {
  TSheetReadBounds Bounds(FileName, false);
  return ReadCellsWithin(FileName, Bounds, &OnCell, nullptr, Stop);
}

bool TDocXLSXMinimal::ReadCellRuns(const std::string& FileName, const TSheetRowFunc& OnRow,
                                   const std::atomic<bool>* Stop) {
  TSheetReadBounds Bounds(FileName, false, true);
  return ReadCellsWithin(FileName, Bounds, nullptr, &OnRow, Stop);
}

bool TDocXLSXMinimal::ReadCellsWithin(const std::string& FileName, TSheetReadBounds& Bounds,
                                      const TSheetCellFunc* OnCell, const TSheetRowFunc* OnRow,
                                      const std::atomic<bool>* Stop) {
  ErrorText.clear();
  std::error_code Ec;
  if (!std::filesystem::is_regular_file(FileName, Ec)) return false;
  TSharedStrings Shared;
  TSheetHandler Sheet(Shared, Bounds, OnCell, OnRow, Stop);
  try {
    TZipFileExtractor Z(FileName);
    TSharedStringsHandler SharedHandler(Shared, Bounds, Stop);
    TXMLPieceReader<TSharedStringsHandler> SharedReader(SharedHandler);
    FeedPackedPart(Z, "xl/sharedStrings.xml", MaxStreamedEntrySize, Bounds.File, SharedReader, SharedHandler.Error,
                   "the shared strings unpack to more than the file's size allows");
    if (SharedHandler.Error || SharedReader.TagTooLong()) {
      ErrorText = SharedReader.TagTooLong() ? "the shared strings are damaged" : SharedHandler.Error;
      return false;
    }
    if (SharedHandler.Stopped()) return false;
    TXMLPieceReader<TSheetHandler> SheetReader(Sheet);
    const bool Any = FeedPackedPart(Z, "xl/worksheets/sheet1.xml", MaxStreamedEntrySize, Bounds.File, SheetReader,
                                    Sheet.Error, "the worksheet unpacks to more than the file's size allows");
    // A worksheet whose reading broke off has had the cells before that handed on: so has
    // the last run.
    if (!Sheet.Ended && !(Stop && Stop->load(std::memory_order_relaxed))) Sheet.HandRun();
    if (!Any) return false;
    if (SheetReader.TagTooLong()) {
      ErrorText = "the worksheet is damaged";
      return false;
    }
  } catch (const std::exception& E) {
    ErrorText = E.what();
    return false;
  }
  if (Sheet.Error) {
    ErrorText = Sheet.Error;
    return false;
  }
  if (Sheet.Stopped() || !Sheet.SawSheetData) return false;
  // A worksheet cut off inside its sheet data is damaged: what it holds is not all.
  if (!Sheet.SheetDataEnded) {
    ErrorText = "the worksheet ends inside its sheet data";
    return false;
  }
  return true;
}

bool TDocXLSXMinimal::LoadFromFile(const std::string& FileName) {
  SetData(TStrArray2D());
  return LoadSheetTable(FileName, Data, "the worksheet has too many cells", ErrorText,
                        [&](TSheetReadBounds& Bounds, const TSheetCellFunc& OnCell) {
                          return ReadCellsWithin(FileName, Bounds, &OnCell, nullptr);
                        });
}
