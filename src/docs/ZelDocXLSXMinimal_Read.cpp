// Reading the cell texts of an XLSX workbook's first worksheet.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "ZelDocDOM.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelZIPObjects.h"

namespace {

// The largest sheet spreadsheet programs make: 16384 columns, 1048576 rows.
constexpr int32_t MaxSheetColumns = 16384;
constexpr int32_t MaxSheetRows = 1048576;

// The inner text of the cell's first child element of that name, entities decoded.
std::string ChildText(TDOMNode* Cell, const char* Name) {
  TDOMNode* N = Cell->FindChildByTagName(Name);
  return N ? DOMDecodeEntities(N->GetInnerXML()) : std::string();
}

// A number as the shortest text that reads back as the same number; other text as it is.
std::string NumberValueText(const std::string& V) {
  const std::string T = TrimStr(V);
  double D;
  const auto R = std::from_chars(T.data(), T.data() + T.size(), D);
  if (T.empty() || R.ec != std::errc() || R.ptr != T.data() + T.size() || !std::isfinite(D))
    return V;
  if (D == 0) return "0";
  char Buf[64];
  const auto W = std::to_chars(Buf, Buf + sizeof Buf, D);
  return std::string(Buf, W.ptr);
}

// The text a cell shows: shared and inline strings as they are, numbers as their shortest
// round-trip text, booleans as TRUE or FALSE, formulas as their cached value (their formula
// text when no value was stored), errors as their code.
std::string CellValue(TDOMNode* Cell, const std::string& T, const TStrArray& Shared) {
  if (T == "s") {
    int32_t I;
    const std::string V = ChildText(Cell, "v");
    if (!V.empty() && TryStrToInt(V, I) && I >= 0 && static_cast<size_t>(I) < Shared.size())
      return Shared[static_cast<size_t>(I)];
    return std::string();
  }
  if (T == "inlineStr") {
    // The text runs of the inline string (one plain "t", or "t" inside rich runs).
    TDOMNode* Is = Cell->FindChildByTagName("is");
    if (!Is) return ChildText(Cell, "t");
    std::string Value;
    TDOMNodeArray Runs;
    Is->GetNodesByTagName("t", Runs);
    for (TDOMNode* Run : Runs) Value += Run->GetText("");
    return DOMDecodeEntities(Value);
  }
  TDOMNode* V = Cell->FindChildByTagName("v");
  if (!V) {
    TDOMNode* F = Cell->FindChildByTagName("f");
    return F && !F->IsEmpty() ? "=" + DOMDecodeEntities(F->GetInnerXML()) : std::string();
  }
  std::string Value = DOMDecodeEntities(V->GetInnerXML());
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

bool TDocXLSXMinimal::LoadFromFile(const std::string& FileName) {
  SetData(TStrArray2D());
  ErrorText.clear();
  std::error_code Ec;
  if (!std::filesystem::is_regular_file(FileName, Ec)) return false;
  std::string SheetText, SharedText;
  try {
    TZipFileExtractor Z(FileName);
    Z.MaxEntrySize = MaxReadEntrySize;
    Z.ExtractFile("xl/worksheets/sheet1.xml", SheetText);
    if (SheetText.empty()) return false;
    Z.ExtractFile("xl/sharedStrings.xml", SharedText);
  } catch (const std::exception& E) {
    ErrorText = E.what();
    return false;
  }

  TStrArray Shared;
  if (!SharedText.empty()) {
    TDocDOM Dom;
    if (!Dom.ParseText(SharedText)) {
      ErrorText = "shared strings nested too deeply";
      return false;
    }
    TDOMNodeArray Items;
    Dom.GetNodesByTagName("si", false, Items);
    Shared.reserve(Items.size());
    for (TDOMNode* N : Items) Shared.push_back(DOMDecodeEntities(N->GetText("")));
  }
  SharedText.clear();

  TDocDOM Dom;
  if (!Dom.ParseText(SheetText)) {
    ErrorText = "worksheet nested too deeply";
    return false;
  }
  SheetText.clear();
  TDOMNode* SheetData = Dom.FindNodeByTagName("sheetData");
  if (!SheetData) return false;

  // Cells are stored as they come, each row as long as its own cells need; the rows are
  // made equally long once at the end (so the time grows with the cells, not with rows
  // times columns).
  int32_t Widest = -1;
  int64_t TextBytes = 0;
  TDOMNodeArray Rows, Cells;
  SheetData->GetNodesByTagName("row", Rows);
  for (TDOMNode* RowNode : Rows) {
    RowNode->GetNodesByTagName("c", Cells);
    for (TDOMNode* Cell : Cells) {
      std::string Value = CellValue(Cell, Cell->GetAttribute("t"), Shared);
      int32_t Col, Row;
      if (Value.empty() || !ParseCellReference(Cell->GetAttribute("r"), Col, Row)) continue;
      if (Col >= MaxSheetColumns || Row >= MaxSheetRows) continue;
      // One shared text used by many cells is copied into each: bound what that adds up to.
      TextBytes += static_cast<int64_t>(Value.size());
      if (TextBytes > MaxReadTextBytes) {
        Data.clear();
        ErrorText = "the worksheet holds too much text";
        return false;
      }
      const int64_t NewRows = std::max<int64_t>(static_cast<int64_t>(Data.size()), Row + 1);
      const int64_t NewWidth = std::max<int64_t>(Widest, Col) + 1;
      if (NewRows * NewWidth > MaxReadCells) {
        Data.clear();
        ErrorText = "the worksheet has too many cells";
        return false;
      }
      if (static_cast<size_t>(Row) >= Data.size()) Data.resize(static_cast<size_t>(Row) + 1);
      Widest = std::max(Widest, Col);
      TStrArray& Target = Data[static_cast<size_t>(Row)];
      if (Target.size() <= static_cast<size_t>(Col)) Target.resize(static_cast<size_t>(Col) + 1);
      Target[static_cast<size_t>(Col)] = std::move(Value);
    }
  }
  for (auto& R : Data) R.resize(static_cast<size_t>(Widest) + 1);
  return true;
}
