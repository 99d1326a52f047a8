// Common base of the one-sheet XLSX and ODS documents: the table, the sheet's settings and
// the steps both formats share.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ZelBasic.h"
#include "ZelColumnSpecificationObj.h"

class TDocBlockOut;

// A cell the sheet readers hand on as they read it: its 0-based row and column and its
// text (never empty; the callee may take it). False stops the reading.
using TSheetCellFunc = std::function<bool(int32_t Row, int32_t Column, std::string& Text)>;
// Cells side by side in a row that show one text, read once: Count cells from Column on (a
// repeated cell, or neighbours that show one shared text). Text is never empty and stays
// valid during the call only. Shared: where the table keeps one text for cells anywhere (an
// XLSX shared string), its number, the same for every cell that shows it, so that a reader
// of many cells may judge it once; -1 for a cell's own text.
struct TSheetCellRun {
  int32_t Column = 0;
  int32_t Count = 1;
  std::string_view Text;
  int64_t Shared = -1;
};
// Cells the sheet readers hand on for Rows rows that are alike (a repeated row), read once:
// each run stands in each of the rows Row to Row + Rows - 1, the runs in their order in the
// row (a row may come in several calls). False stops the reading.
using TSheetRowFunc = std::function<bool(int32_t Row, int32_t Rows, std::span<const TSheetCellRun> Cells)>;
// The row callback that hands each cell of the rows to OnCell, a copy of its text each, and
// ends when Stop (when given) is set between two rows (OnCell must outlive it).
TSheetRowFunc SheetCellsOfRows(const TSheetCellFunc& OnCell, const std::atomic<bool>* Stop = nullptr);

class TDocBaseSpreadsheetMinimal {
public:
  TDocBaseSpreadsheetMinimal();
  virtual ~TDocBaseSpreadsheetMinimal();
  TDocBaseSpreadsheetMinimal(const TDocBaseSpreadsheetMinimal&) = delete;
  TDocBaseSpreadsheetMinimal& operator=(const TDocBaseSpreadsheetMinimal&) = delete;

  // Empties the sheet, then AddData.
  void SetData(const TStrArray2D& Table);
  void SetData(TStrArray2D&& Table);
  // Appends a copy of the rows and pads every row to the length of the longest row.
  void AddData(const TStrArray2D& Table);
  // Makes the sheet show Table without copying it: it must stay alive and unchanged
  // while the sheet uses it. A table whose rows differ in length is copied and padded
  // (SetData). Any other way of setting or getting the data copies the table first.
  void ViewData(const TStrArray2D& Table);
  // The sheet's table itself.
  TStrArray2D& GetData() {
    OwnData();
    return Data;
  }
  const TStrArray2D& GetData() const { return Sheet(); }
  void GetData(TStrArray2D*& Table) { Table = &GetData(); }

  // One entry per cell of the first row (empty without rows).
  void GetColumnDataTypes(TCSDataTypeArr& Types) const;
  void GetColumnAlignments(TCSAlignmentArr& Alignments) const;
  // The cell text as the number text of a spreadsheet cell ("." decimal separator, up to
  // 15 significant digits); a text with "%" is divided by 100. False when it is no
  // (finite) number.
  static bool TextToSheetNumber(std::string_view Text, std::string& NumberText);

  // The largest sheet spreadsheet programs hold.
  static constexpr int64_t MaxSheetRows = 1048576;
  static constexpr int64_t MaxSheetColumns = 16384;
  // The most cells a sheet read may have: those of the largest sheet's rows with 64
  // columns. A table larger than this (rows times its widest row, as LoadFromFile builds
  // it), or whose repeated cells alone are more, is refused; so is a table whose cells and
  // texts would take more memory than is free.
  static constexpr int64_t MaxReadCells = MaxSheetRows * 64;
  // False, with a message for the user in ErrorText, when the table has more rows or
  // columns than a sheet holds (programs would drop the rest without a word).
  bool CheckSheetLimits(std::string& ErrorText) const;
  // A sheet name spreadsheet programs accept as it is: none of : / \ ? * [ ] (each becomes
  // "_"), no apostrophe at either end, at most 31 characters, "Sheet" when nothing is left.
  static std::string CleanSheetName(const std::string& Name);

  TColumnSpecificationObj* ColumnSpecifications() { return FColumnSpecifications.get(); }
  const TColumnSpecificationObj* ColumnSpecifications() const {
    return FColumnSpecifications.get();
  }

  TStrArray2D Data;
  bool DynamicCellFormat = false;
  bool DynamicColumnWidth = false;
  int32_t FreezePositionHorizontal = 0;
  int32_t FreezePositionVertical = 0;
  int32_t Zoom = 100;
  bool CreateLinks = false;
  std::string SheetName = "Sheet";

protected:
  // The table the sheet shows: the viewed one, or Data.
  const TStrArray2D& Sheet() const { return FView ? *FView : Data; }
  // The parts of a cell holding link markup.
  struct TLinkCell {
    std::string Before, Address, Label, Rest;
  };
  // A cell holding each of <a href=", "> and </a> somewhere.
  static bool IsLinkCandidate(const std::string& Text);
  // True when the candidate splits into before, address, label and rest.
  static bool ParseLinkCell(const std::string& Text, TLinkCell& Link);
  // The column count of the sheet (cells of the first row).
  int32_t ColumnCount() const {
    const TStrArray2D& T = Sheet();
    return T.empty() ? 0 : static_cast<int32_t>(T[0].size());
  }
  // The longest text of the column in code points, markup removed when links are made.
  int32_t DynamicTextLength(int32_t Column) const;
  // Whether the column section (widths, alignments) is due.
  bool NeedsColumnSection() const;
  // How the column's width is given: by its specification (Width then holds the
  // specification's width), else dynamic or default as DynamicColumnWidth says.
  TCSWidthType ColumnWidthType(int32_t Column, double& Width) const;

  // Appends the XML of the rows From to To - 1 of the sheet to a text.
  using TSheetRowWriter = std::function<void(std::string& Text, size_t From, size_t To)>;
  // Writes the XML of all rows of the sheet through Out. When Out makes pieces apart and
  // the sheet is large, the rows are cut into pieces of about a megabyte of XML, each made
  // and deflated on the deflater's threads: Rows then runs there, after this call has
  // returned, so it must hold by value what it uses, or things that stay unchanged until
  // the text is finished. Otherwise the rows are written here, in order. The size of a
  // row's XML is reckoned as CellBytes per cell plus TextFactor times its text.
  void PutSheetRows(TDocBlockOut& Out, size_t CellBytes, size_t TextFactor, TSheetRowWriter Rows) const;

  // Reading a cell by its data type, shared by both formats.
  // A plain decimal integer that fits 32 bits: its decimal form.
  static bool DecimalIntegerText(std::string_view Text, std::string& Value);
  // A number in "." or "," notation: its number text.
  static bool PlainNumberText(std::string_view Text, std::string& Value);

private:
  // Copies a viewed table into Data and ends the view.
  void OwnData();

  std::unique_ptr<TColumnSpecificationObj> FColumnSpecifications;
  const TStrArray2D* FView = nullptr;
};

// For tests: cuts the rows of every sheet made apart into pieces of this many rows,
// however small the sheet (0: pieces of about a megabyte of XML, sheets of two pieces up).
void SetSheetPieceRowsForTesting(size_t Rows);
