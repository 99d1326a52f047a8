#include "ZelDocCSV.h"

#include <algorithm>
#include <filesystem>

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

bool TDocCSV::LoadFromFile(const std::string& FileName) {
  std::error_code Ec;
  if (!std::filesystem::is_regular_file(FileName, Ec)) return false;
  LoadFromText(ReadTextFile(FileName));
  return true;
}

void TDocCSV::AddTextAsCell(const std::string& Text) { AddTable(TStrArray2D{TStrArray{Text}}); }

void TDocCSV::GetTable(TStrArray2D& Table) const {
  Table = Data;
  if (!ShortenedDataSetWrite) return;
  FillDownTable(Table, true);
  for (size_t R = Table.size(); R-- > 1;) {
    TStrArray& Row = Table[R];
    const TStrArray& Above = Table[R - 1];
    for (size_t C = 0; C < Row.size() && C < Above.size(); ++C)
      if (Row[C] == Above[C]) Row[C].clear();
  }
}

void TDocCSV::LoadFromText(const std::string& Text) {
  TLineBreakManagerObj& Lines = *FSeparatorLines;
  TCSVParamSetObj& Fields = *FSeparatorFields;
  TCSVParamSetObj& Quotes = *FQuoteCharacter;

  std::string LineBreak, Separator, Quote;
  TStrArray LineBreaks, FieldSeps;
  auto ReadCurrent = [&]() {
    LineBreaks.clear();
    FieldSeps.clear();
    if (Lines.HasMultipleLineBreaks()) {
      LineBreak.clear();
      Lines.GetExplodeLineBreaks(false, LineBreaks);
    } else {
      LineBreak = Lines.GetCurrentLineBreak(false);
    }
    if (Fields.HasMultipleSeparators()) {
      Separator.clear();
      Fields.GetExplodeSeparators(false, FieldSeps);
    } else {
      Separator = Fields.GetCurrentSeparator(false);
    }
    Quote = Quotes.GetCurrentSeparator(false);
  };

  const bool GuessLine = Lines.Read().AutoDetect() || Lines.Write().Keep();
  const bool GuessSep = Fields.Read().AutoDetect();
  const bool GuessQuote = Quotes.Read().AutoDetect();
  if (GuessLine || GuessSep || GuessQuote) {
    ReadCurrent();
    GuessCSVFormat(Text, GuessLine, GuessSep, GuessQuote, LineBreak, Separator, Quote,
                   LineBreaks, FieldSeps);
    Lines.LineBreakOldFile = LineBreakStrToID(LineBreak, lbSystem);
    Fields.SetOldFileChar(Separator);
    Quotes.SetOldFileChar(Quote.empty() ? std::string("\"") : Quote);
  }

  ReadCurrent();
  const bool LineSingle = Lines.IsSingleLineBreak();
  const bool LineSeveral = Lines.HasMultipleLineBreaks();
  const bool LineFixed = Lines.Read().LineBreakType == lbFixedLength;
  const bool FieldSingle = Fields.IsSingleSeparator();
  const bool FieldSeveral = Fields.HasMultipleSeparators();
  const bool FieldFixed = Fields.CurrentParamType() == csvFixedLength;
  const int32_t FieldLength = Fields.Read().CustomInt;
  const int32_t LineLength = Lines.Read().CustomInt();
  const bool KeepFields = Fields.Write().Keep();
  const bool KeepLines = Lines.Write().Keep();
  TStoredMixedCSVSeparatorsObj& Stored = *FStoredMixed;

  // Lines cut into fixed-length fields.
  auto CutFields = [&](const TStrArray& LineList, TStrArray2D& Out) {
    for (const auto& L : LineList) {
      Out.emplace_back();
      ExplodeFixedLength(L, Out.back(), FieldLength);
    }
  };
  auto FixedLines = [&](TStrArray& LineList) {
    if (LineLength == 0) LineList.push_back(Text);
    else ExplodeFixedLength(Text, LineList, LineLength);
  };

  TStrArray2D Rows;
  if (LineSingle) {
    if (FieldFixed) {
      TStrArray LineList;
      ExplodeQuoted(LineList, Text, LineBreak, Quote);
      CutFields(LineList, Rows);
    } else if (FieldSeveral) {
      TStrArray LB;
      if (!LineBreak.empty()) LB.push_back(LineBreak);
      if (KeepFields) Stored.ExplodeTable(Rows, Text, LB, FieldSeps, Quote);
      else ExplodeCSVTableMulti(Rows, Text, Quote, LB, FieldSeps);
    } else {
      ExplodeCSVTable(Rows, Text, LineBreak, Separator, Quote);
    }
  } else if (LineFixed) {
    if (FieldFixed) {
      if (LineLength == 0) {
        Rows.emplace_back();
        ExplodeFixedLength(Text, Rows.back(), FieldLength);
      } else {
        ExplodeFixedTable(Text, Rows, LineLength, FieldLength);
      }
    } else if (FieldSeveral) {
      if (KeepFields || KeepLines) {
        Stored.ExplodeFixedLines(Rows, Text, LineLength, FieldSeps, Quote);
      } else {
        TStrArray LineList;
        FixedLines(LineList);
        for (const auto& L : LineList) {
          Rows.emplace_back();
          ExplodeQuotedMulti(Rows.back(), L, Quote, FieldSeps);
        }
      }
    } else {
      TStrArray LineList;
      FixedLines(LineList);
      for (const auto& L : LineList) {
        Rows.emplace_back();
        ExplodeQuoted(Rows.back(), L, Separator, Quote);
      }
    }
  } else if (!LineSeveral) {
    AddTextAsCell(Text);
    return;
  } else if (FieldSeveral) {
    if (KeepFields || KeepLines) Stored.ExplodeTable(Rows, Text, LineBreaks, FieldSeps, Quote);
    else ExplodeCSVTableMulti(Rows, Text, Quote, LineBreaks, FieldSeps);
  } else if (!FieldFixed) {
    const TStrArray One{Separator};
    if (KeepLines) Stored.ExplodeTable(Rows, Text, LineBreaks, One, Quote);
    else ExplodeCSVTableMulti(Rows, Text, Quote, LineBreaks, One);
  } else {
    TStrArray LineList;
    if (KeepFields || KeepLines) Stored.ExplodeLine(LineList, Text, LineBreaks, Quote);
    else ExplodeQuotedMulti(LineList, Text, Quote, LineBreaks);
    CutFields(LineList, Rows);
  }
  (void)FieldSingle;
  AddTable(Rows);
}
