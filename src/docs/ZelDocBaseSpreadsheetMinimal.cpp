/*
 * Holds the table of a one-sheet document and turns its cells into what the formats built on it
 * write. Rows come in through SetData, AddData or ViewData and are read back through Sheet(),
 * which picks between an owned table and a viewed one. The code relies on the table being
 * rectangular, since the width is taken from the first row. Cell texts pass through a quick number
 * reader first and a tolerant one after it. Writing ends in PutSheetRows, which runs a row writer
 * in place or hands it out in pieces.
 */
#include "ZelDocBaseSpreadsheetMinimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ZelDocBuffers.h"
#include "ZelZIPObjects.h"

namespace {

size_t SheetPieceRowsForTesting = 0;
// The XML of a piece of rows made apart: large enough that deflating it without the bytes
// before it costs next to nothing in size, small enough that all cores get pieces.
constexpr size_t SheetPieceXML = size_t{1} << 20;

// General decimal form, up to 15 significant digits, "." as separator, no locale.
std::string SheetNumberText(double V) {
  if (V == 0) return "0";  // also for -0
  char Buf[64];
  // Rounding to 15 digits drops binary noise: 0.1 + 0.2 comes out as 0.3. Sign, digits, point and
  // exponent fit well within 64 characters, so the result code needs no test.
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::general, 15);
  return std::string(Buf, R.ptr);
}

// The common cell of a number column, digits with at most one "." or "," between them and
// "%" at the end when Percent allows it, read without the general reader's copies: the same
// number as ReadNumber gives (the same conversion of the same digits). False for anything
// else, which the general reader then takes.
bool ReadPlainNumber(std::string_view Text, bool Percent, double& V, bool& HasPercent) {
  HasPercent = Percent && !Text.empty() && Text.back() == '%';
  if (HasPercent) Text.remove_suffix(1);
  char Buf[32];
  // A lone "%" is empty by now and is refused here; a text longer than the buffer goes to the
  // general reader.
  if (Text.empty() || Text.size() > sizeof Buf) return false;
  size_t Sep = std::string_view::npos;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C >= '0' && C <= '9') {
      // A separator needs a character on both sides and may occur once, so "12,5" becomes "12.5",
      // while ",5", "5." and "1.234,5" are left to the general reader.
      Buf[I] = C;
    } else if ((C == '.' || C == ',') && Sep == std::string_view::npos && I > 0 && I + 1 < Text.size()) {
      Buf[I] = '.';
      Sep = I;
    } else {
      return false;
    }
  }
  const auto R = std::from_chars(Buf, Buf + Text.size(), V);
  return R.ec == std::errc() && R.ptr == Buf + Text.size() && std::isfinite(V);
}

bool ReadNumber(std::string_view Text, double& V) {
  std::string T = TrimStr(Text);
  if (T.empty()) return false;
  if (!TryStrToFloatTolerant(T, V)) return false;
  return std::isfinite(V);
}

}  // namespace

TSheetRowFunc SheetCellsOfRows(const TSheetCellFunc& OnCell, const std::atomic<bool>* Stop) {
  return [&OnCell, Stop](int32_t Row, int32_t Rows, std::span<const TSheetCellRun> Cells) {
    for (int32_t R = 0; R < Rows; ++R) {
      // The first row of a call is delivered without looking at Stop; the test matters for long
      // repeats. Relaxed order is enough, as the flag is used here for nothing but ending the
      // loop.
      if (R > 0 && Stop && Stop->load(std::memory_order_relaxed)) return false;
      for (const TSheetCellRun& C : Cells) {
        for (int32_t I = 0; I < C.Count; ++I) {
          // A fresh copy for each cell, because OnCell may take the string while the run's text
          // still has to serve the remaining cells and rows.
          std::string Given(C.Text);
          if (!OnCell(Row + R, C.Column + I, Given)) return false;
        }
      }
    }
    return true;
  };
}

TDocBaseSpreadsheetMinimal::TDocBaseSpreadsheetMinimal()
    : FColumnSpecifications(std::make_unique<TColumnSpecificationObj>()) {}

TDocBaseSpreadsheetMinimal::~TDocBaseSpreadsheetMinimal() { Data.clear(); }

void TDocBaseSpreadsheetMinimal::SetData(const TStrArray2D& Table) {
  // The view ends first, so that OwnData inside AddData finds none and does not copy a table about
  // to be replaced.
  FView = nullptr;
  Data.clear();
  AddData(Table);
}

void TDocBaseSpreadsheetMinimal::SetData(TStrArray2D&& Table) {
  FView = nullptr;
  Data = std::move(Table);
  // Appends no rows; called for its padding of the rows just moved in.
  AddData({});
}

void TDocBaseSpreadsheetMinimal::ViewData(const TStrArray2D& Table) {
  const size_t Width = Table.empty() ? 0 : Table[0].size();
  // A viewed table cannot be padded in place, so a single row of another length forces the copy.
  for (const auto& Row : Table)
    if (Row.size() != Width) {
      SetData(Table);
      return;
    }
  Data.clear();
  FView = &Table;
}

void TDocBaseSpreadsheetMinimal::OwnData() {
  if (!FView) return;
  const TStrArray2D* View = FView;
  FView = nullptr;
  Data = *View;
}

void TDocBaseSpreadsheetMinimal::AddData(const TStrArray2D& Table) {
  OwnData();
  Data.insert(Data.end(), Table.begin(), Table.end());
  // Measured over old and new rows together: adding a row of 5 cells to a sheet 3 wide gives each
  // older row two empty cells.
  size_t Longest = 0;
  for (const auto& Row : Data) Longest = std::max(Longest, Row.size());
  for (auto& Row : Data)
    if (Row.size() < Longest) Row.resize(Longest);
}

void TDocBaseSpreadsheetMinimal::GetColumnDataTypes(TCSDataTypeArr& Types) const {
  Types.clear();
  // This local name hides the member Data on purpose of the lookup below: a viewed table is then
  // read as well.
  const TStrArray2D& Data = Sheet();
  if (Data.empty()) return;
  Types.assign(Data[0].size(), DynamicCellFormat ? csDataDynamic : csDataDefault);
  const auto& Cols = FColumnSpecifications->Columns();
  for (size_t C = 0; C < Types.size() && C < Cols.size(); ++C)
    if (Cols[C].DataType != csDataDefault) Types[C] = Cols[C].DataType;
}

void TDocBaseSpreadsheetMinimal::GetColumnAlignments(TCSAlignmentArr& Alignments) const {
  Alignments.clear();
  const TStrArray2D& Data = Sheet();
  if (Data.empty()) return;
  Alignments.assign(Data[0].size(), csAlignDefault);
  const auto& Cols = FColumnSpecifications->Columns();
  for (size_t C = 0; C < Alignments.size() && C < Cols.size(); ++C)
    if (Cols[C].Alignment != csAlignDefault) Alignments[C] = Cols[C].Alignment;
}

bool TDocBaseSpreadsheetMinimal::TextToSheetNumber(std::string_view Text, std::string& NumberText) {
  NumberText.clear();
  double V;
  bool Percent;
  if (ReadPlainNumber(Text, true, V, Percent)) {
    NumberText = SheetNumberText(Percent ? V / 100 : V);
    return true;
  }
  // Slower path for texts such as "5 %": each "%" is dropped wherever it stands, the rest is read
  // as a number, and the value is divided by 100 once.
  if (Text.find('%') != std::string_view::npos) {
    std::string T;
    T.reserve(Text.size());
    for (char C : Text)
      if (C != '%') T += C;
    if (!ReadNumber(T, V)) return false;
    V /= 100;
  } else if (!ReadNumber(Text, V)) {
    return false;
  }
  NumberText = SheetNumberText(V);
  return true;
}

bool TDocBaseSpreadsheetMinimal::DecimalIntegerText(std::string_view Text, std::string& Value) {
  Value.clear();
  int32_t N;
  if (Text.empty() || !TryStrToInt(Text, N)) return false;
  // Only the plain decimal form: hexadecimal, binary and octal prefixes stay text.
  size_t I = 0;
  while (I < Text.size() && (Text[I] == ' ' || Text[I] == '\t')) ++I;
  if (I < Text.size() && (Text[I] == '+' || Text[I] == '-')) ++I;
  // A sign or blanks without a digit after them are no number.
  if (I >= Text.size()) return false;
  for (; I < Text.size(); ++I)
    if (Text[I] < '0' || Text[I] > '9') return false;
  Value = std::to_string(N);
  return true;
}

bool TDocBaseSpreadsheetMinimal::PlainNumberText(std::string_view Text, std::string& Value) {
  Value.clear();
  double V;
  bool Percent;
  if (!ReadPlainNumber(Text, false, V, Percent) && !ReadNumber(Text, V)) return false;
  Value = SheetNumberText(V);
  return true;
}

bool TDocBaseSpreadsheetMinimal::IsLinkCandidate(const std::string& Text) {
  // A cheap test that ignores the order of the parts; ParseLinkCell settles whether they really
  // form a link.
  return Text.find("<a href=\"") != std::string::npos && Text.find("\">") != std::string::npos &&
         Text.find("</a>") != std::string::npos;
}

bool TDocBaseSpreadsheetMinimal::ParseLinkCell(const std::string& Text, TLinkCell& Link) {
  std::string After;
  if (!SplitAround(Text, "<a href=\"", "\">", false, Link.Before, Link.Address, After))
    return false;
  // Searched only behind the opening tag, so a closing tag that stands earlier does not count. On
  // failure Link may already be partly filled.
  size_t P = After.find("</a>");
  if (P == std::string::npos) return false;
  Link.Label = After.substr(0, P);
  Link.Rest = After.substr(P + 4);
  return true;
}

int32_t TDocBaseSpreadsheetMinimal::DynamicTextLength(int32_t Column) const {
  const TStrArray2D& Data = Sheet();
  if (CreateLinks) return MaxColumnTextLength(Column, Data);
  int64_t Max = 0;
  for (const auto& Row : Data) {
    if (static_cast<size_t>(Column) >= Row.size()) continue;
    int64_t Len = 0;
    // Counts the bytes that are not UTF-8 continuation bytes: "é" is two bytes but adds one.
    for (unsigned char C : Row[static_cast<size_t>(Column)])
      if ((C & 0xC0) != 0x80) ++Len;
    Max = std::max(Max, Len);
  }
  return static_cast<int32_t>(std::min<int64_t>(Max, INT32_MAX));
}

bool TDocBaseSpreadsheetMinimal::NeedsColumnSection() const {
  return DynamicColumnWidth || FColumnSpecifications->HasWidthSpec() ||
         FColumnSpecifications->HasAlignment();
}

TCSWidthType TDocBaseSpreadsheetMinimal::ColumnWidthType(int32_t Column, double& Width) const {
  TCSWidthType Type;
  // When there is no width specification, only the type is chosen here; Width is then not to be
  // relied on.
  if (!FColumnSpecifications->GetWidth(Column, Type, Width))
    Type = DynamicColumnWidth ? csWidthDynamic : csWidthDefault;
  return Type;
}

bool TDocBaseSpreadsheetMinimal::CheckSheetLimits(std::string& ErrorText) const {
  const int64_t Rows = static_cast<int64_t>(Sheet().size());
  const int64_t Columns = ColumnCount();
  if (Rows <= MaxSheetRows && Columns <= MaxSheetColumns) return true;
  ErrorText = "The table has " + std::to_string(Rows) + " rows and " + std::to_string(Columns) +
              " columns; a spreadsheet holds at most " + std::to_string(MaxSheetRows) +
              " rows and " + std::to_string(MaxSheetColumns) +
              " columns. Save it as CSV or TXT to keep every cell.";
  return false;
}

std::string TDocBaseSpreadsheetMinimal::CleanSheetName(const std::string& Name) {
  std::string R;
  int Count = 0;
  size_t I = 0;
  // The limit counts code points, not bytes, and a multi-byte character is copied whole. The
  // apostrophes are stripped after the cut, since the cut may leave one at the end: "'Q1/Q2'"
  // becomes "Q1_Q2".
  while (I < Name.size() && Count < 31) {
    size_t Len;
    const uint32_t C = UTF8DecodeChar(Name, I, Len);
    // Without progress the loop would never end.
    if (Len == 0) break;
    if (C == '[' || C == ']' || C == ':' || C == '*' || C == '?' || C == '/' || C == '\\')
      R += '_';
    else if (C < 0x20)
      R += ' ';
    else
      R.append(Name, I, Len);
    I += Len;
    ++Count;
  }
  // Apostrophes at the ends would be read as the quotes of a sheet reference.
  while (!R.empty() && R.front() == '\'') R.erase(0, 1);
  while (!R.empty() && R.back() == '\'') R.pop_back();
  if (TrimStr(R).empty()) R = "Sheet";
  return R;
}

void SetSheetPieceRowsForTesting(size_t Rows) { SheetPieceRowsForTesting = Rows; }

void TDocBaseSpreadsheetMinimal::PutSheetRows(TDocBlockOut& Out, size_t CellBytes, size_t TextFactor,
                                              TSheetRowWriter Rows) const {
  const TStrArray2D& T = Sheet();
  const size_t N = T.size();
  // The XML of the Count rows from R, reckoned.
  auto Reckon = [&](size_t R, size_t Count) {
    uint64_t Bytes = 0;
    for (size_t K = R; K < R + Count; ++K) {
      Bytes += 32 + CellBytes * T[K].size();
      for (const auto& C : T[K]) Bytes += TextFactor * C.size();
    }
    return std::max<uint64_t>(Bytes, 1);
  };
  bool Apart = Out.MakesApart() && N > 0;
  // The size is projected from the first 64 rows at most. With 10 cells of 20 bytes, CellBytes 40
  // and TextFactor 1, a row counts 32 + 400 + 200 = 632 bytes, so pieces start at 3319 rows. A row
  // count set for testing skips this threshold.
  if (Apart && !SheetPieceRowsForTesting) {
    const size_t Sample = std::min<size_t>(N, 64);
    Apart = Reckon(0, Sample) * N / Sample >= 2 * SheetPieceXML;
  }
  if (!Apart) {
    for (size_t R = 0; R < N; ++R) {
      Rows(Out.Text(), R, R + 1);
      Out.Check();
    }
    return;
  }
  // One writer shared by all pieces, kept alive by the last of them, as they may run after this
  // call returns. It may be called from several threads at once, so it must not change state of
  // its own.
  const auto Shared = std::make_shared<const TSheetRowWriter>(std::move(Rows));
  size_t R = 0;
  while (R < N) {
    size_t Count;
    size_t Room = 0;
    if (SheetPieceRowsForTesting) {
      Count = std::min(SheetPieceRowsForTesting, N - R);
    } else {
      // The first rows of the piece tell how many make about SheetPieceXML bytes.
      const size_t Sample = std::min<size_t>(N - R, 32);
      const uint64_t Bytes = Reckon(R, Sample);
      // For rows of 632 bytes the sample of 32 gives 20224, hence 1048576 * 32 / 20224 = 1659
      // rows. The lower bound of 1 keeps the loop moving when a single row exceeds a piece.
      Count = static_cast<size_t>(std::clamp<uint64_t>(SheetPieceXML * Sample / Bytes, 1, N - R));
      // Room for the piece at once (growing by doubling would hold up to twice that), in
      // steps of a quarter of a piece, so that the buffer of an earlier piece serves again.
      const uint64_t Step = SheetPieceXML / 4;
      // The estimate plus an eighth: 1048488 + 131061 = 1179549 bytes, rounded up to five steps,
      // 1310720. The cap of eight pieces limits only the reservation; the string can still grow
      // past it.
      const uint64_t Want = Bytes * Count / Sample + Bytes * Count / Sample / 8;
      Room = static_cast<size_t>(std::min<uint64_t>((Want + Step - 1) / Step * Step, 8 * SheetPieceXML));
    }
    // R and Count are captured by value because the loop moves on before the piece is necessarily
    // made.
    Out.Put([Shared, R, Count, Room](std::string& S) {
      S.reserve(Room);
      (*Shared)(S, R, R + Count);
    });
    R += Count;
  }
}
