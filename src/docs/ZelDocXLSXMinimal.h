// One-sheet XLSX workbook writer (Office Open XML, transitional SpreadsheetML).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ZelBasic.h"
#include "ZelDocBaseSpreadsheetMinimal.h"

class TDocBlockOut;
struct TSheetReadBounds;

class TDocXLSXMinimal : public TDocBaseSpreadsheetMinimal {
public:
  TDocXLSXMinimal();
  ~TDocXLSXMinimal() override;

  // Writes the package. The target is replaced only by a complete file; on any failure
  // the result is false and what was there stays.
  bool SaveToFile(const std::string& FileName);
  void GetSheetXML(std::string& Text);
  void GetStylesXML(std::string& Text) const;
  bool NeedsStyles() const;

  // Reads the cell texts of the first worksheet into the table (emptied first): texts as
  // they are, numbers as a cell of the General format shows them, a formula without a
  // stored value as its formula ("=SUM(A1:A3)"). The worksheet is read as it is unpacked,
  // without holding the whole part. True when the worksheet has its sheet data; false for
  // a missing or damaged file (ErrorText says why when the archive could not be read) and
  // for a sheet beyond MaxReadCells cells (rows times the widest row) or one whose cells,
  // texts and shared strings would take more memory than is free (ErrorText says which).
  // What the shared strings cost beyond their texts is bounded in proportion to the file's
  // size (TPackedReadBudget): a small file of millions of empty shared strings is refused.
  bool LoadFromFile(const std::string& FileName);
  // Hands each cell of the first worksheet that has a value to OnCell as it is read, in
  // the worksheet's order, without building the table (the table stays as it is): any
  // number of cells, as long as the text their shared strings copy stays within the free
  // memory. Stop, when given, is looked at between any two elements. True when the
  // worksheet was read to its end; false when it is missing or damaged or beyond the
  // bounds (ErrorText says why), or when OnCell or Stop ended the reading (ErrorText
  // empty).
  bool ReadCells(const std::string& FileName, const TSheetCellFunc& OnCell,
                 const std::atomic<bool>* Stop = nullptr);
  // The same, in runs: a cell that shows a shared string is handed on with the string's
  // number and a view of its text (no copy), neighbours in a row that show the same shared
  // string as one run, so that a reader of many cells that share a text may judge it once;
  // every other cell is a run of its own. Each call hands on one run of one row. No copy
  // of a shared text counts against the free memory here: what the caller keeps of it is
  // the caller's to bound.
  bool ReadCellRuns(const std::string& FileName, const TSheetRowFunc& OnRow,
                    const std::atomic<bool>* Stop = nullptr);
  // The 0-based column and row of an "A1"-style reference.
  static bool ParseCellReference(const std::string& Reference, int32_t& Column, int32_t& Row);
  // Why the last SaveToFile or LoadFromFile failed.
  std::string ErrorText;
  // (cell reference, link address) of the hyperlinks of the last built worksheet.
  TStrStrArray Links;

private:
  // Hands the cells on to OnCell, or in runs to OnRow when OnCell is null.
  bool ReadCellsWithin(const std::string& FileName, TSheetReadBounds& Bounds, const TSheetCellFunc* OnCell,
                       const TSheetRowFunc* OnRow, const std::atomic<bool>* Stop = nullptr);
  // What writing the rows needs, shared with the threads that make pieces of them.
  struct TSheetRows;
  void WriteSheetXML(TDocBlockOut& Out);
  // Appends the rows From to To - 1; the hyperlinks found go to Links (when given).
  static void WriteSheetRows(std::string& S, const TSheetRows& Rows, size_t From, size_t To,
                             TStrStrArray* Links);
};
