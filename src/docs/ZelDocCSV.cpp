#include "ZelDocCSV.h"

#include <algorithm>

#include "ZelDocDIF.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelQuoteObj.h"

TDocCSV::TDocCSV()
    : FSeparatorLines(std::make_unique<TLineBreakManagerObj>(lbAutoDetect, lbKeep)),
      FSeparatorFields(std::make_unique<TCSVParamSetObj>(csvAutoDetect, csvKeep, csvRoleSeparator)),
      FQuoteCharacter(std::make_unique<TCSVParamSetObj>(csvAutoDetect, csvKeep, csvRoleQuote)),
      FStoredMixed(std::make_unique<TStoredMixedCSVSeparatorsObj>()),
      FColumnSpecifications(std::make_unique<TColumnSpecificationObj>()) {}

TDocCSV::~TDocCSV() { Clear(); }

void TDocCSV::Clear() {
  for (auto& Row : Data) Row.clear();
  Data.clear();
  FStoredMixed->Clear();
}

void TDocCSV::SetColumnCount(int32_t N) {
  if (N < 0) N = 0;
  for (auto& Row : Data) Row.resize(static_cast<size_t>(N));
  StoredColumnCount = N;
}

void TDocCSV::SetLineCount(int32_t N) {
  if (N < 0) N = 0;
  Data.resize(static_cast<size_t>(N));
  for (auto& Row : Data) Row.resize(static_cast<size_t>(std::max(StoredColumnCount, 0)));
  StoredLineCount = N;
}

void TDocCSV::AddTable(const TStrArray2D& Rows) {
  size_t M = 0;
  for (const auto& Row : Rows) M = std::max(M, Row.size());
  size_t C = static_cast<size_t>(ColumnCount());
  if (C < M) {
    SetColumnCount(static_cast<int32_t>(M));
    C = M;
  }
  Data.reserve(Data.size() + Rows.size());
  for (const auto& Row : Rows) {
    Data.push_back(Row);
    Data.back().resize(C);
  }
  if (ShortenedDataSetRead) FillDownTable(Data, true);
}

void TDocCSV::GetText(std::string& Text) const {
  const std::string Quote = FQuoteCharacter->GetWriteSeparator();
  if (FStoredMixed->HasSeparators()) {
    const bool MixedLines = FSeparatorLines->Write().Keep() && FSeparatorLines->HasMultipleLineBreaks();
    const bool MixedFields =
        FSeparatorFields->Write().Keep() && FSeparatorFields->HasMultipleSeparators();
    if (MixedLines || MixedFields) {
      TQuoteObj Q("", "", Quote, QuoteAllFields);
      Q.ShortenDataSets = ShortenedDataSetWrite;
      if (MixedLines && MixedFields) {
        Text = Q.TableToTextMixedSeparators(Data, FStoredMixed->FieldSeparators(),
                                            FStoredMixed->LineBreaks());
      } else if (MixedLines) {
        Q.SeparatorFields = FSeparatorFields->GetWriteSeparator();
        Text = Q.TableToTextMixedLineBreaks(Data, FStoredMixed->LineBreaks());
      } else {
        Q.SeparatorLines = FSeparatorLines->GetWriteLineBreak();
        Text = Q.TableToTextMixedFieldSeparators(Data, FStoredMixed->FieldSeparators());
      }
      return;
    }
  }
  TQuoteObj Q(FSeparatorLines->GetWriteLineBreak(), FSeparatorFields->GetWriteSeparator(), Quote,
              QuoteAllFields);
  Q.ShortenDataSets = ShortenedDataSetWrite;
  Text = Q.TableToText(Data);
}

bool TDocCSV::SaveToFile(const std::string& FileName) const {
  std::string Text;
  GetText(Text);
  return WriteTextFile(Text, FileName, static_cast<TEncodingID>(Encoding), WriteBOM, false,
                       NoReplacement);
}

bool TDocCSV::SaveAsXLSX(const std::string& FileName) const {
  TDocXLSXMinimal X;
  X.SetData(Data);
  X.DynamicCellFormat = SpreadSheetExportDynamicCellFormat;
  X.DynamicColumnWidth = SpreadSheetExportDynamicColumnWidth;
  X.ColumnSpecifications()->Assign(*FColumnSpecifications);
  bool Ok = X.SaveToFile(FileName);
  ErrorText = X.ErrorText;
  return Ok;
}

bool TDocCSV::SaveAsODS(const std::string& FileName) const {
  TDocODSMinimal X;
  X.SetData(Data);
  X.DynamicCellFormat = SpreadSheetExportDynamicCellFormat;
  X.DynamicColumnWidth = SpreadSheetExportDynamicColumnWidth;
  X.ColumnSpecifications()->Assign(*FColumnSpecifications);
  bool Ok = X.SaveToFile(FileName);
  ErrorText = X.ErrorText;
  return Ok;
}

bool TDocCSV::SaveAsDIF(const std::string& FileName) const {
  TDocDIF D;
  D.SetData(Data);
  D.Encoding = Encoding;
  return D.SaveToFile(FileName);
}
