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
  // Writes the text AddTable would append for the table into the file FileName instead,
  // block by block as it is made (never whole in memory), as every file is written: into
  // a new file beside it, flushed to disk and renamed over it. The column widths grow as
  // with AddTable; AsText stays as it is. False (with the reason in ErrorText) when the
  // file could not be written; the old file is then left as it was.
  bool SaveTable(const TStrArray2D& Table, const std::string& FileName, std::string* ErrorText = nullptr);

  const TIntArray& ColumnWidths() const { return FColumnWidths; }
  const TIntArray& DividerRows() const { return FDividerRows; }
  const TIntArray& ColumnAlignments() const { return FColumnAlignments; }

  std::string AsText;
  std::string DividerChar = "=";
  std::string LineEndingChar = "\r\n";

private:
  struct TLayout;
  TLayout Measure(const TStrArray2D& Table);
  template <class TRoomCheck>
  char* Render(const TStrArray2D& Table, const TLayout& L, size_t& R, size_t& DividerPos, bool& HaveDivider, char* Q,
               TRoomCheck&& Room) const;

  TIntArray FColumnWidths;
  TIntArray FDividerRows;
  TIntArray FColumnAlignments;
};
