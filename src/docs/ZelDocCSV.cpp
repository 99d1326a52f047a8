#include "ZelDocCSV.h"

#include <algorithm>

#include "ZelDocBuffers.h"
#include "ZelDocDIF.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelQuoteObj.h"

namespace {

// The plain form of TQuoteObj::TableToText (one line separator, one field separator) in a
// single pass over the table with the output reserved up front: the counter's tables can
// have millions of cells. A differential test keeps the two equal.
std::string PlainTableToText(const TStrArray2D& Table, const std::string& LineSep,
                             const std::string& FieldSep, const std::string& Quote,
                             bool QuoteAll, bool Shorten) {
  // Bytes that may start something that forces quotes.
  bool Special[256] = {};
  Special[static_cast<unsigned char>('\r')] = Special[static_cast<unsigned char>('\n')] = true;
  for (const std::string* S : {&LineSep, &FieldSep, &Quote})
    if (!S->empty()) Special[static_cast<unsigned char>((*S)[0])] = true;

  size_t Size = 0;
  for (const auto& Row : Table) {
    Size += LineSep.size();
    for (const auto& Cell : Row) Size += Cell.size() + FieldSep.size() + 2 * Quote.size();
  }
  std::string Out;
  ReserveLargeText(Out, Size + Size / 64);

  static const std::string EmptyValue;
  auto Contains = [](const std::string& V, const std::string& Part) {
    return !Part.empty() && V.find(Part) != std::string::npos;
  };
  auto AppendCell = [&](const std::string& V) {
    if (Quote.empty()) {
      Out += V;
      return;
    }
    bool Hit = false;
    for (unsigned char B : V)
      if (Special[B]) {
        Hit = true;
        break;
      }
    bool HasQuote = false;
    bool Needs = QuoteAll;
    if (Hit) {
      HasQuote = Contains(V, Quote);
      Needs = Needs || V.find_first_of("\r\n") != std::string::npos || Contains(V, LineSep) ||
              Contains(V, FieldSep);
    }
    if (!Needs && !HasQuote) {
      Out += V;
      return;
    }
    Out += Quote;
    if (HasQuote) {
      size_t Start = 0, P;
      while ((P = V.find(Quote, Start)) != std::string::npos) {
        Out.append(V, Start, P - Start);
        Out += Quote;
        Out += Quote;
        Start = P + Quote.size();
      }
      Out.append(V, Start, std::string::npos);
    } else {
      Out += V;
    }
    Out += Quote;
  };

  for (size_t R = 0; R < Table.size(); ++R) {
    const TStrArray& Row = Table[R];
    if (Row.empty()) {
      Out += LineSep;
      continue;
    }
    const TStrArray* Prev = (Shorten && R > 0) ? &Table[R - 1] : nullptr;
    for (size_t C = 0; C < Row.size(); ++C) {
      const bool Same = Prev && C < Prev->size() && (*Prev)[C] == Row[C];
      AppendCell(Same ? EmptyValue : Row[C]);
      if (C + 1 < Row.size()) Out += FieldSep;
    }
    if (R + 1 < Table.size()) Out += LineSep;
  }
  return Out;
}

}  // namespace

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
  Text = PlainTableToText(Data, FSeparatorLines->GetWriteLineBreak(),
                          FSeparatorFields->GetWriteSeparator(), Quote, QuoteAllFields,
                          ShortenedDataSetWrite);
}

std::string CSVPlainTableToText(const TStrArray2D& Table, const std::string& LineSep,
                                const std::string& FieldSep, const std::string& Quote,
                                bool QuoteAll, bool Shorten) {
  return PlainTableToText(Table, LineSep, FieldSep, Quote, QuoteAll, Shorten);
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
