#include "ZelDocCSV.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "ZelDocBuffers.h"
#include "ZelDocDIF.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelQuoteObj.h"

namespace {

// The plain form of TQuoteObj::TableToText (one line separator, one field separator),
// written in a single pass over the table into room its output gives block by block: a
// block of its own handed on to a string or a converting file writer, or straight into
// the file writer's own blocks. The counter's tables can have millions of cells. Differential
// tests keep it equal to TQuoteObj.
class TPlainCSVWriter {
public:
  TPlainCSVWriter(const std::string& LineSep, const std::string& FieldSep, const std::string& Quote,
                  bool QuoteAll, bool Shorten)
      : FLine(LineSep),
        FField(FieldSep),
        FQuote(Quote),
        FQuoteAll(QuoteAll && !Quote.empty()),
        FShorten(Shorten),
        FSpecial(Firsts(LineSep, FieldSep, Quote)),
        // Room a short cell takes at most (its 16-byte copy, two quotes, a separator
        // written as 16 bytes).
        FShortCellRoom(16 + 2 * Quote.size() + std::max<size_t>(FieldSep.size(), 16)) {}

  // Writes the table into the room Out gives: Out.Get(Need, Got) returns room for at least
  // Need bytes (Got set to its size; nullptr when it failed), Out.Put(Begin, Used) takes
  // the bytes written there (false to stop; then Write returns false).
  template <class TOut>
  bool Write(const TStrArray2D& Table, TOut& Out) {
    static const std::string EmptyValue;
    FBegin = FQ = FEnd = nullptr;
    const size_t Rows = Table.size();
    const size_t LineRoom = std::max<size_t>(FLine.size(), 16);
    for (size_t R = 0; R < Rows; ++R) {
      const TStrArray& Row = Table[R];
      const size_t N = Row.size();
      // Room for the row as far as its cells are short; a longer cell asks for more.
      const size_t RowRoom = N * FShortCellRoom + LineRoom;
      if (!Room(RowRoom, Out)) return false;
      if (N == 0) {
        FQ = PutSeparator(FQ, FLine);
        continue;
      }
      const TStrArray* Prev = (FShorten && R > 0) ? &Table[R - 1] : nullptr;
      for (size_t C = 0; C < N; ++C) {
        const bool Same = Prev && C < Prev->size() && (*Prev)[C] == Row[C];
        const std::string& V = Same ? EmptyValue : Row[C];
        if (!PutShortCell(V)) {
          // At most: the cell with every quote doubled and two quotes.
          if (!Room(RowRoom + 2 * V.size() + 2 * FQuote.size(), Out)) return false;
          PutCell(V);
        }
        if (C + 1 < N) FQ = PutSeparator(FQ, FField);
      }
      if (R + 1 < Rows) FQ = PutSeparator(FQ, FLine);
    }
    return Out.Put(FBegin, static_cast<size_t>(FQ - FBegin));
  }

private:
  static docbuf::TByteSet5 Firsts(const std::string& LineSep, const std::string& FieldSep,
                                  const std::string& Quote) {
    // The bytes that may start something that forces quotes.
    const unsigned char B[5] = {
        '\r', '\n', static_cast<unsigned char>(LineSep.empty() ? '\r' : LineSep[0]),
        static_cast<unsigned char>(FieldSep.empty() ? '\r' : FieldSep[0]),
        static_cast<unsigned char>(Quote.empty() ? '\r' : Quote[0])};
    return docbuf::TByteSet5(B);
  }

  // A separator (short ones as one 16-byte copy: the room is there).
  static char* PutSeparator(char* Q, const std::string& S) {
    if (docbuf::IsShortInline(S)) {
      std::memcpy(Q, S.data(), 16);
      return Q + S.size();
    }
    return docbuf::PutBytes(Q, S);
  }

  // The common case: a short cell that needs no quotes (or all cells are quoted and it has
  // nothing to double): one look at all its bytes and one copy. False for any other cell.
  bool PutShortCell(const std::string& V) {
    if (!docbuf::IsShortInline(V)) return false;
    if (!FQuote.empty() && (FSpecial.Mask16(V.data()) & docbuf::FirstBits(V.size())) != 0)
      return false;
    if (FQuoteAll) FQ = docbuf::PutBytes(FQ, FQuote);
    std::memcpy(FQ, V.data(), 16);
    FQ += V.size();
    if (FQuoteAll) FQ = docbuf::PutBytes(FQ, FQuote);
    return true;
  }

  static bool Contains(const std::string& V, const std::string& Part) {
    return !Part.empty() && V.find(Part) != std::string::npos;
  }

  void PutCell(const std::string& V) {
    if (FQuote.empty()) {
      FQ = docbuf::PutBytes(FQ, V);
      return;
    }
    bool HasQuote = false;
    bool Needs = FQuoteAll;
    if (FSpecial.AnyIn(V.data(), V.size())) {
      HasQuote = Contains(V, FQuote);
      Needs = Needs || V.find_first_of("\r\n") != std::string::npos || Contains(V, FLine) ||
              Contains(V, FField);
    }
    if (!Needs && !HasQuote) {
      FQ = docbuf::PutBytes(FQ, V);
      return;
    }
    FQ = docbuf::PutBytes(FQ, FQuote);
    if (HasQuote) {
      size_t Start = 0, P;
      while ((P = V.find(FQuote, Start)) != std::string::npos) {
        FQ = docbuf::PutBytes(FQ, V.data() + Start, P - Start);
        FQ = docbuf::PutBytes(FQ, FQuote);
        FQ = docbuf::PutBytes(FQ, FQuote);
        Start = P + FQuote.size();
      }
      FQ = docbuf::PutBytes(FQ, V.data() + Start, V.size() - Start);
    } else {
      FQ = docbuf::PutBytes(FQ, V);
    }
    FQ = docbuf::PutBytes(FQ, FQuote);
  }

  // Makes room for Need more bytes: hands what is written on and asks for new room when
  // the room left is too small.
  template <class TOut>
  bool Room(size_t Need, TOut& Out) {
    if (static_cast<size_t>(FEnd - FQ) >= Need) return true;
    if (!Out.Put(FBegin, static_cast<size_t>(FQ - FBegin))) return false;
    size_t Got = 0;
    FBegin = FQ = Out.Get(Need, Got);
    FEnd = FBegin ? FBegin + Got : nullptr;
    return FBegin != nullptr;
  }

  const std::string FLine;
  const std::string FField;
  const std::string FQuote;
  const bool FQuoteAll;
  const bool FShorten;
  const docbuf::TByteSet5 FSpecial;
  const size_t FShortCellRoom;
  char* FBegin = nullptr;  // the room being filled: written up to FQ, ends at FEnd
  char* FQ = nullptr;
  char* FEnd = nullptr;
};

// Room in a block of its own, handed on to Out(std::string_view) whenever it is full. The
// block starts small and grows up to a megabyte, so that a small table does not pay for
// a large zero-filled block; then it is reused.
template <class TOut>
class TBlockRoom {
public:
  static constexpr size_t BlockSize = size_t{1} << 20;
  explicit TBlockRoom(TOut& Out) : FOut(Out) {}
  char* Get(size_t Need, size_t& Got) {
    const size_t Want = std::max(Need, std::min(BlockSize, std::max<size_t>(4096, 2 * FBuf.size())));
    if (FBuf.size() < Want) FBuf.resize(Want);
    Got = FBuf.size();
    return FBuf.data();
  }
  bool Put(const char* Begin, size_t Used) { return Used == 0 || FOut(std::string_view(Begin, Used)); }

private:
  TOut& FOut;
  std::string FBuf;
};

// Room straight in the file writer's own reused blocks: the text is written where it goes
// to the file, never copied in between.
class TFileRoom {
public:
  static constexpr size_t Chunk = size_t{64} << 10;
  explicit TFileRoom(TTextFileWriter& File) : FFile(File) {}
  char* Get(size_t Need, size_t& Got) {
    Got = std::max(Need, Chunk);
    return FFile.GetRoom(Got);
  }
  bool Put(const char*, size_t Used) { return FFile.PutRoom(Used); }

private:
  TTextFileWriter& FFile;
};

// About the length of the plain text, from the first rows (for reserving the text).
size_t EstimatePlainSize(const TStrArray2D& Table, size_t PerCell, size_t PerRow) {
  const size_t Sample = std::min<size_t>(Table.size(), 4096);
  size_t Bytes = 0;
  for (size_t R = 0; R < Sample; ++R) {
    Bytes += PerRow;
    for (const auto& Cell : Table[R]) Bytes += Cell.size() + PerCell;
  }
  if (Sample == 0) return 0;
  const double PerRowAverage = static_cast<double>(Bytes) / static_cast<double>(Sample);
  return static_cast<size_t>(PerRowAverage * static_cast<double>(Table.size()) * 1.0625) + 4096;
}

std::string PlainTableToText(const TStrArray2D& Table, const std::string& LineSep,
                             const std::string& FieldSep, const std::string& Quote,
                             bool QuoteAll, bool Shorten) {
  std::string Out;
  ReserveLargeText(Out, EstimatePlainSize(Table, FieldSep.size() + (QuoteAll ? 2 * Quote.size() : 0),
                                          LineSep.size()));
  TPlainCSVWriter W(LineSep, FieldSep, Quote, QuoteAll, Shorten);
  auto Append = [&](std::string_view Block) {
    Out.append(Block);
    return true;
  };
  TBlockRoom Room(Append);
  W.Write(Table, Room);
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
  // Emptying the table empties every row with it: one pass over a table of a million
  // rows, not two.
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

void TDocCSV::AddTable(const TStrArray2D& Rows) { AddTable(TStrArray2D(Rows)); }

void TDocCSV::AddTable(TStrArray2D&& Rows) {
  size_t M = 0;
  for (const auto& Row : Rows) M = std::max(M, Row.size());
  size_t C = static_cast<size_t>(ColumnCount());
  if (C < M) {
    SetColumnCount(static_cast<int32_t>(M));
    C = M;
  }
  const size_t Old = Data.size();
  if (Data.empty()) {
    Data = std::move(Rows);
  } else {
    Data.reserve(Data.size() + Rows.size());
    for (auto& Row : Rows) Data.push_back(std::move(Row));
  }
  Rows.clear();
  for (size_t R = Old; R < Data.size(); ++R)
    if (Data[R].size() != C) Data[R].resize(C);
  if (ShortenedDataSetRead) FillDownTable(Data, true);
}

void TDocCSV::GetText(std::string& Text) const {
  const std::string Quote = FQuoteCharacter->GetWriteSeparator();
  if (!UsesPlainForm()) {
    const bool MixedLines = FSeparatorLines->Write().Keep() && FSeparatorLines->HasMultipleLineBreaks();
    const bool MixedFields =
        FSeparatorFields->Write().Keep() && FSeparatorFields->HasMultipleSeparators();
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
  Text = PlainTableToText(Data, FSeparatorLines->GetWriteLineBreak(),
                          FSeparatorFields->GetWriteSeparator(), Quote, QuoteAllFields,
                          ShortenedDataSetWrite);
}

std::string CSVPlainTableToText(const TStrArray2D& Table, const std::string& LineSep,
                                const std::string& FieldSep, const std::string& Quote,
                                bool QuoteAll, bool Shorten) {
  return PlainTableToText(Table, LineSep, FieldSep, Quote, QuoteAll, Shorten);
}

bool TDocCSV::UsesPlainForm() const {
  if (!FStoredMixed->HasSeparators()) return true;
  const bool MixedLines = FSeparatorLines->Write().Keep() && FSeparatorLines->HasMultipleLineBreaks();
  const bool MixedFields = FSeparatorFields->Write().Keep() && FSeparatorFields->HasMultipleSeparators();
  return !MixedLines && !MixedFields;
}

bool TDocCSV::SaveToFile(const std::string& FileName) const {
  const TEncodingID Enc = static_cast<TEncodingID>(Encoding);
  ReplacedChars = 0;
  if (!UsesPlainForm()) {
    std::string Text;
    GetText(Text);
    return WriteTextFile(Text, FileName, Enc, WriteBOM, false, NoReplacement, &ReplacedChars);
  }
  // The text goes to the file block by block as it is made, never whole in memory.
  TTextFileWriter File(FileName, Enc, WriteBOM, false, NoReplacement);
  if (!File.IsOk()) return false;
  TPlainCSVWriter W(FSeparatorLines->GetWriteLineBreak(), FSeparatorFields->GetWriteSeparator(),
                    FQuoteCharacter->GetWriteSeparator(), QuoteAllFields, ShortenedDataSetWrite);
  bool Written;
  if (File.GivesRoom()) {
    TFileRoom Room(File);
    Written = W.Write(Data, Room);
  } else {
    auto Convert = [&](std::string_view Block) { return File.Write(Block); };
    TBlockRoom Room(Convert);
    Written = W.Write(Data, Room);
  }
  if (!Written) return false;
  const bool Ok = File.Commit();
  ReplacedChars = File.ReplacedCount();
  return Ok;
}

bool TDocCSV::SaveAsXLSX(const std::string& FileName) const {
  TDocXLSXMinimal X;
  X.ViewData(Data);
  X.DynamicCellFormat = SpreadSheetExportDynamicCellFormat;
  X.DynamicColumnWidth = SpreadSheetExportDynamicColumnWidth;
  X.ColumnSpecifications()->Assign(*FColumnSpecifications);
  bool Ok = X.SaveToFile(FileName);
  ErrorText = X.ErrorText;
  return Ok;
}

bool TDocCSV::SaveAsODS(const std::string& FileName) const {
  TDocODSMinimal X;
  X.ViewData(Data);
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
  const bool Ok = D.SaveToFile(FileName);
  ReplacedChars = D.ReplacedChars;
  return Ok;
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
  AddTable(std::move(Rows));
}
