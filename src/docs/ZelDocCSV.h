// A table of strings with the settings of delimited text: writes it as CSV and hands it
// to the XLSX, ODS and DIF writers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZelBasic.h"
#include "ZelColumnSpecificationObj.h"
#include "ZelTextFiles.h"

// The delimited text of a table with one line and one field separator, exactly as
// TQuoteObj::TableToText writes it (cells holding a separator, a line break or the quote
// are quoted, quotes doubled), made in one pass for large tables.
std::string CSVPlainTableToText(const TStrArray2D& Table, const std::string& LineSep,
                                const std::string& FieldSep, const std::string& Quote,
                                bool QuoteAll, bool Shorten);

class TDocCSV {
public:
  TDocCSV();
  ~TDocCSV();
  TDocCSV(const TDocCSV&) = delete;
  TDocCSV& operator=(const TDocCSV&) = delete;

  // Empties the table and the stored mixed separators; the stored counts stay.
  void Clear();
  int32_t ColumnCount() const { return Data.empty() ? 0 : static_cast<int32_t>(Data[0].size()); }
  // Every row gets exactly N cells.
  void SetColumnCount(int32_t N);
  int32_t LineCount() const { return static_cast<int32_t>(Data.size()); }
  // The table gets exactly N rows, each of StoredColumnCount cells.
  void SetLineCount(int32_t N);
  bool QuoteOnlyIfNecessary() const { return !QuoteAllFields; }
  void SetQuoteOnlyIfNecessary(bool Value) { QuoteAllFields = !Value; }

  // Appends rows; all rows then have the same number of cells.
  void AddTable(const TStrArray2D& Rows);
  // The same, taking the rows over instead of copying them (Rows is left empty).
  void AddTable(TStrArray2D&& Rows);
  // Reads the file (encoding detected) and appends its rows; false for a missing file.
  bool LoadFromFile(const std::string& FileName);
  // Guesses what the read parameters leave open, splits the text and appends the rows,
  // remembering the separators the text used.
  void LoadFromText(const std::string& Text);
  // A copy of the table; with ShortenedDataSetWrite, cells equal to the one above are empty.
  void GetTable(TStrArray2D& Table) const;
  // Appends one row with one cell holding the whole text.
  void AddTextAsCell(const std::string& Text);
  void GetText(std::string& Text) const;
  // Writes the CSV text in Encoding (with its byte-order mark when WriteBOM); the old
  // file stays when the write fails.
  bool SaveToFile(const std::string& FileName) const;
  bool SaveAsXLSX(const std::string& FileName) const;
  bool SaveAsODS(const std::string& FileName) const;
  bool SaveAsDIF(const std::string& FileName) const;

  TLineBreakManagerObj& SeparatorLines() { return *FSeparatorLines; }
  TCSVParamSetObj& SeparatorFields() { return *FSeparatorFields; }
  TCSVParamSetObj& QuoteCharacter() { return *FQuoteCharacter; }
  TStoredMixedCSVSeparatorsObj& StoredMixedCSVSeparatorsObj() { return *FStoredMixed; }
  TColumnSpecificationObj& SpreadSheetColumnSpecifications() { return *FColumnSpecifications; }
  const TLineBreakManagerObj& SeparatorLines() const { return *FSeparatorLines; }
  const TCSVParamSetObj& SeparatorFields() const { return *FSeparatorFields; }
  const TCSVParamSetObj& QuoteCharacter() const { return *FQuoteCharacter; }
  const TStoredMixedCSVSeparatorsObj& StoredMixedCSVSeparatorsObj() const { return *FStoredMixed; }
  const TColumnSpecificationObj& SpreadSheetColumnSpecifications() const {
    return *FColumnSpecifications;
  }

  TStrArray2D Data;
  int32_t StoredColumnCount = 0;
  int32_t StoredLineCount = 0;
  bool WriteBOM = false;
  int32_t Encoding = 65001;
  bool QuoteAllFields = false;
  bool ShortenedDataSetRead = false;
  bool ShortenedDataSetWrite = false;
  bool SpreadSheetExportDynamicCellFormat = false;
  bool SpreadSheetExportDynamicColumnWidth = false;
  // Why the last spreadsheet export failed.
  mutable std::string ErrorText;
  // Characters the last SaveToFile or SaveAsDIF had to write as "?" because Encoding
  // cannot hold them.
  mutable int64_t ReplacedChars = 0;

private:
  // True when the text has one line and one field separator (no stored mixed ones kept).
  bool UsesPlainForm() const;

  std::unique_ptr<TLineBreakManagerObj> FSeparatorLines;
  std::unique_ptr<TCSVParamSetObj> FSeparatorFields;
  std::unique_ptr<TCSVParamSetObj> FQuoteCharacter;
  std::unique_ptr<TStoredMixedCSVSeparatorsObj> FStoredMixed;
  std::unique_ptr<TColumnSpecificationObj> FColumnSpecifications;
};
