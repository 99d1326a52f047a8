// Plain-text table writer: fixed-width columns, two blanks between columns, optional
// divider lines before chosen rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZelBasic.h"

class TDocTXT {
public:
  // Alignment codes of the columns.
  static constexpr int32_t taLeftJustify = 0;
  static constexpr int32_t taRightJustify = 1;
  static constexpr int32_t taCenter = 2;

  TDocTXT();
  ~TDocTXT();

  void SetDividerRows(const TIntArray& Rows);
  // Stores code 0, 1 or 2 for the column; other codes change nothing.
  void SetColumnAlignment(int32_t ColumnIndex, int32_t Alignment);
  int32_t GetColumnAlignment(int32_t ColumnIndex) const;
  // Raises each column width to the widest cell of the table.
  void CalcColumnWidths(const TStrArray2D& Table);
  // Renders the table and appends it to AsText.
  void AddTable(const TStrArray2D& Table);

  const TIntArray& ColumnWidths() const { return FColumnWidths; }
  const TIntArray& DividerRows() const { return FDividerRows; }
  const TIntArray& ColumnAlignments() const { return FColumnAlignments; }

  std::string AsText;
  std::string DividerChar = "=";
  std::string LineEndingChar = "\r\n";

private:
  TIntArray FColumnWidths;
  TIntArray FDividerRows;
  TIntArray FColumnAlignments;
};
