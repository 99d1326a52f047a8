// One-table ODS spreadsheet writer (OpenDocument 1.2).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ZelDocBaseSpreadsheetMinimal.h"

class TDocBlockOut;
struct TSheetReadBounds;

class TDocODSMinimal : public TDocBaseSpreadsheetMinimal {
public:
  TDocODSMinimal();
  ~TDocODSMinimal() override;

  // Writes the package. The target is replaced only by a complete file; on any failure
  // the result is false and what was there stays.
  bool SaveToFile(const std::string& FileName);
  void GetContentXML(std::string& Text) const;
  void GetManifestXML(std::string& Text) const;
  void GetSettingsXML(std::string& Text) const;
  bool NeedsSettings() const;

  // Reads the cell texts of the first table into the table (emptied first): the rows and
  // columns up to the last that hold a value, every row as wide as the widest (empty cells
  // and rows after the last value, however often repeated, are no part of it; repeated
  // cells and rows with values stand as often as repeated). A cell's text is that of its
  // paragraphs; a cell whose paragraphs hold none shows its string value, or its typed
  // value (numbers as a cell of the General format shows them, booleans as TRUE or FALSE,
  // dates and times as written). The content is read as it is unpacked, without holding
  // the whole part. True when the table exists; false for a missing or damaged file
  // (ErrorText says why when the archive could not be read) and for a table beyond
  // MaxReadCells cells or one that would take more memory than is free (ErrorText says
  // which).
  bool LoadFromFile(const std::string& FileName);
  // Hands each cell of the first table that has a value to OnCell as it is read, in the
  // table's order (a repeated cell or row once for each place it stands in), without
  // building the table: any number of cells, as long as those made by repetition stay
  // within MaxReadCells and the text they copy within the free memory. Stop, when given,
  // is looked at between any two elements. True when the table was read to its end; false
  // when it is missing or damaged or beyond the bounds (ErrorText says why), or when
  // OnCell or Stop ended the reading (ErrorText empty).
  bool ReadCells(const std::string& FileName, const TSheetCellFunc& OnCell,
                 const std::atomic<bool>* Stop = nullptr);
  // The same, each row handed on once with the number of rows it is repeated over, and each
  // repeated cell once with the number of columns (a reader of many repetitions need not
  // take each cell, nor each row). The text of a repeated cell or row is read and handed on
  // once: what the caller keeps of its copies is the caller's to bound, and does not count
  // against the free memory here (the cells repetition makes still count against
  // MaxReadCells).
  bool ReadCellRuns(const std::string& FileName, const TSheetRowFunc& OnRow,
                    const std::atomic<bool>* Stop = nullptr);
  // Why the last SaveToFile or LoadFromFile failed.
  std::string ErrorText;

private:
  bool ReadCellsWithin(const std::string& FileName, TSheetReadBounds& Bounds, const TSheetRowFunc& OnRow,
                       const std::atomic<bool>* Stop = nullptr);
  // What writing the rows needs, shared with the threads that make pieces of them.
  struct TContentRows;
  void WriteContentXML(TDocBlockOut& Out) const;
  // Appends the table rows From to To - 1.
  static void WriteContentRows(std::string& S, const TContentRows& Rows, size_t From, size_t To);
};
