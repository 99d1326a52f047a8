// What the XLSX and ODS writer tests share: the counter's table, larger tables of its
// shape, saving in small pieces and reading a part of the package back.
#pragma once

#include <string>

#include "ZelDocBaseSpreadsheetMinimal.h"
#include "ZelZIPObjects.h"

namespace sheettest {

inline std::string Part(const std::string& Archive, const std::string& Name) {
  std::string C;
  TZipFileExtractor(Archive).ExtractFile(Name, C);
  return C;
}

inline bool Has(const std::string& Text, const std::string& Piece) { return Text.find(Piece) != std::string::npos; }

// The counter's table: item, count, percentage.
template <class TSheet>
void CounterTable(TSheet& X) {
  X.SetData({{"the", "12", "12,34%"}, {"a<b&c", "7", "7.5%"}, {"Total", "19", "100%"}});
  X.DynamicCellFormat = true;
  X.ColumnSpecifications()->Add(csDataStr, csWidthDynamic, 0, csAlignDefault);
  X.ColumnSpecifications()->Add(csDataNumber, csWidthDynamic, 0, csAlignDefault);
  X.ColumnSpecifications()->Add(csDataPercentage, csWidthDynamic, 0, csAlignDefault);
}

// Count rows of the counter's shape: Item followed by the row's number, seven times the
// number, and a percentage with a decimal comma.
inline TStrArray2D CounterRows(int Count, const std::string& Item) {
  TStrArray2D Rows;
  Rows.reserve(static_cast<size_t>(Count));
  for (int I = 0; I < Count; ++I)
    Rows.push_back({Item + std::to_string(I), std::to_string(I * 7), std::to_string(I % 100) + ",5%"});
  return Rows;
}

// Saves with the rows cut into pieces of seven, each made and deflated on its own.
template <class TSheet>
bool SaveInSmallPieces(TSheet& X, const std::string& Path) {
  SetSheetPieceRowsForTesting(7);
  const bool Ok = X.SaveToFile(Path);
  SetSheetPieceRowsForTesting(0);
  return Ok;
}

}  // namespace sheettest
