// Reading the XML parts of packed spreadsheets as they are unpacked, element by element,
// without a tree of the whole part; and what such a read may cost: in proportion to the
// file it comes from for what it merely goes through, by what it holds for the table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "PlatformMemory.h"
#include "ZelBasic.h"
#include "ZelDocBaseSpreadsheetMinimal.h"
#include "ZelDocDOM.h"
#include "ZelZIPObjects.h"

// A single tag (or comment) longer than this is no tag of a spreadsheet.
inline constexpr size_t XMLPieceMaxTagSize = 16 * 1024 * 1024;
// Nor is a cell's text (or a shared string) longer than this the text of one.
inline constexpr size_t SheetMaxCellText = 16 * 1024 * 1024;

// Hands each attribute of the text of a start tag (after the element name) to Each, its
// name and its value as written (entities not decoded), in the order of the tag.
template <class F>
void XMLEachAttribute(std::string_view Tag, F&& Each) {
  size_t I = 0;
  const size_t N = Tag.size();
  auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
  while (I < N) {
    while (I < N && (Blank(Tag[I]) || Tag[I] == '/')) ++I;
    const size_t NameStart = I;
    while (I < N && !Blank(Tag[I]) && Tag[I] != '=') ++I;
    const std::string_view AttrName = Tag.substr(NameStart, I - NameStart);
    while (I < N && Blank(Tag[I])) ++I;
    if (I >= N || Tag[I] != '=') continue;
    ++I;
    while (I < N && Blank(Tag[I])) ++I;
    if (I >= N || (Tag[I] != '"' && Tag[I] != '\'')) continue;
    const char Quote = Tag[I++];
    const size_t End = Tag.find(Quote, I);
    if (End == std::string_view::npos) return;
    Each(AttrName, Tag.substr(I, End - I));
    I = End + 1;
  }
}

// The value of the attribute Name in the text of a start tag, entities decoded; empty
// when it is not there.
inline std::string XMLTagAttribute(std::string_view Tag, std::string_view Name) {
  std::string Value;
  bool Found = false;
  XMLEachAttribute(Tag, [&](std::string_view A, std::string_view V) {
    if (Found || A != Name) return;
    Found = true;
    Value = DOMDecodeEntities(V);
  });
  return Value;
}

// Walks XML text handed over in pieces and tells the handler of every start tag (local
// name, the tag's text after the name), end tag and text, as written (the handler
// decodes); an empty-element tag comes as a start and an end. Comments, processing
// instructions and declarations are skipped; CDATA content comes as text with its "&"
// and "<" escaped. A tag, comment or section that does not end in a piece is scanned on
// from where the last piece ended, so every byte is looked at about once.
//
// The handler has: bool Stopped() const; void Start(std::string_view Name,
// std::string_view Tag); void End(std::string_view Name); void Text(std::string_view).
template <class THandler>
class TXMLPieceReader {
public:
  explicit TXMLPieceReader(THandler& H) : FH(H) {}

  // False when a tag grows beyond any plausible size or the handler stops.
  bool Feed(std::string_view Piece) {
    FBuf.append(Piece);
    const char* B = FBuf.data();
    const char* P = B + FPos;
    const char* E = B + FBuf.size();
    while (P < E && !FH.Stopped()) {
      if (*P != '<') {
        const void* L = std::memchr(P, '<', static_cast<size_t>(E - P));
        const char* T = L ? static_cast<const char*>(L) : E;
        FH.Text(std::string_view(P, static_cast<size_t>(T - P)));
        P = T;
        continue;
      }
      const std::string_view Rest(P, static_cast<size_t>(E - P));
      if (Rest.size() < 2) break;
      if (P[1] == '!' || P[1] == '?') {
        std::string_view Close = P[1] == '?' ? "?>" : ">";
        size_t From = 2;
        if (Rest.substr(0, 4) == "<!--") {
          Close = "-->";
          From = 4;
        } else if (Rest.substr(0, 9) == "<![CDATA[") {
          Close = "]]>";
          From = 9;
        } else if (P[1] == '!' && Rest.size() < 9 &&
                   (std::string_view("<![CDATA[").substr(0, Rest.size()) == Rest ||
                    std::string_view("<!--").substr(0, Rest.size()) == Rest)) {
          break;  // the start of a comment or CDATA section: wait for more
        }
        const size_t End = Rest.find(Close, std::max(From, FScanned));
        if (End == std::string_view::npos) {
          // Where the close may begin at the earliest once more bytes came.
          FScanned = std::max(From, Rest.size() - std::min(Rest.size(), Close.size() - 1));
          break;
        }
        FScanned = 0;
        if (Close == "]]>") {
          std::string Escaped;
          for (char C : Rest.substr(From, End - From)) {
            if (C == '&') Escaped += "&amp;";
            else if (C == '<') Escaped += "&lt;";
            else Escaped += C;
          }
          FH.Text(Escaped);
        }
        P += End + Close.size();
        continue;
      }
      // An element tag: it ends at the first ">" outside a quoted attribute value.
      const char* Q = P + 1 + FScanned;
      char Quote = FQuote;
      while (Q < E) {
        const char C = *Q;
        if (Quote) {
          if (C == Quote) Quote = 0;
        } else if (C == '"' || C == '\'') {
          Quote = C;
        } else if (C == '>') {
          break;
        }
        ++Q;
      }
      if (Q >= E) {
        FScanned = static_cast<size_t>(Q - P - 1);
        FQuote = Quote;
        break;
      }
      FScanned = 0;
      FQuote = 0;
      std::string_view Tag(P + 1, static_cast<size_t>(Q - P - 1));
      P = Q + 1;
      const bool IsEnd = !Tag.empty() && Tag.front() == '/';
      if (IsEnd) Tag.remove_prefix(1);
      const bool SelfClosing = !IsEnd && !Tag.empty() && Tag.back() == '/';
      if (SelfClosing) Tag.remove_suffix(1);
      size_t NameEnd = 0;
      while (NameEnd < Tag.size() && Tag[NameEnd] != ' ' && Tag[NameEnd] != '\t' &&
             Tag[NameEnd] != '\r' && Tag[NameEnd] != '\n')
        ++NameEnd;
      std::string_view Name = Tag.substr(0, NameEnd);
      const size_t Colon = Name.find(':');
      if (Colon != std::string_view::npos) Name.remove_prefix(Colon + 1);
      if (IsEnd) {
        FH.End(Name);
      } else {
        FH.Start(Name, Tag.substr(NameEnd));
        if (SelfClosing) FH.End(Name);
      }
    }
    FPos = static_cast<size_t>(P - B);
    if (FPos == FBuf.size()) {
      FBuf.clear();
      FPos = 0;
    } else if (FPos >= FBuf.size() / 2) {
      FBuf.erase(0, FPos);
      FPos = 0;
    }
    if (FBuf.size() - FPos > XMLPieceMaxTagSize) FTagTooLong = true;
    return !FH.Stopped() && !FTagTooLong;
  }
  // Whether reading stopped at a tag beyond any plausible size.
  bool TagTooLong() const { return FTagTooLong; }
  // The bytes kept for the next piece (an unfinished tag, comment or section, and the
  // piece being walked): a caller that bounds memory makes room in it before it feeds a
  // piece.
  std::string& Pending() { return FBuf; }

private:
  THandler& FH;
  std::string FBuf;
  size_t FPos = 0;
  // How far the unfinished tag or comment at FPos was scanned, and the quote it was in.
  size_t FScanned = 0;
  char FQuote = 0;
  bool FTagTooLong = false;
};

// Makes room for Count more elements of Size bytes in V (a vector or a string) within a
// bound: when V has to grow, its old and its new room are both held for a moment, and both
// are counted for that moment (Hold(Bytes) counts what is about to be held, a negative
// count gives back; false when that goes beyond the bound, counting nothing); what it grew
// by stays counted. False when that goes beyond the bound (V is left as it was).
template <class TGrowing, class THold>
bool GrowWithin(TGrowing& V, size_t Count, size_t Size, THold&& Hold) {
  if (V.size() + Count <= V.capacity()) return true;
  const size_t Room = std::max({V.capacity() * 2, V.size() + Count, size_t{16}});
  const int64_t Old = static_cast<int64_t>(V.capacity() * Size), New = static_cast<int64_t>(Room * Size);
  if (!Hold(New)) return false;
  Hold(-Old);
  V.reserve(Room);
  return true;
}

// What reading a packed file may cost in proportion to the file, for what a read merely
// goes through or keeps beside the cells: no more bytes unpacked than InflatedPerByte times
// its size, and no more memory held than HeldPerByte times its size (each beyond a small
// fixed allowance) by unfinished tags and by what each shared string costs beyond its text.
// A small file whose shared strings are millions of empty ones is read as far as that goes.
// Text that a short element stands for (an ODS space element stands for up to 32,767
// blanks) may be no more than BlanksPerByte times the bytes unpacked so far, beyond an
// allowance of a few cells of the most text: the work of writing it out stays in
// proportion to what the file holds.
struct TPackedReadBudget {
  // Deflate packs at most 1032 bytes into one: no file of deflated parts unpacks to more.
  static constexpr uint64_t InflatedPerByte = 1032;
  static constexpr uint64_t InflatedAllowance = 16ull * 1024 * 1024;
  static constexpr int64_t HeldPerByte = 20;
  // Within 16 MiB together with the reader's own buffers (the pieces unpacked and read).
  static constexpr int64_t HeldAllowance = 14ll * 1024 * 1024;
  static constexpr uint64_t BlanksPerByte = 32;
  static constexpr uint64_t BlanksAllowance = 64ull * 1024 * 1024;

  explicit TPackedReadBudget(uint64_t FileSize)
      : MaxInflated(InflatedAllowance + InflatedPerByte * std::min<uint64_t>(FileSize, 1ull << 40)),
        MaxHeld(HeldAllowance + HeldPerByte * static_cast<int64_t>(std::min<uint64_t>(FileSize, 1ull << 40))) {}
  // The budget of a file by its size (that of an empty file when it cannot be read).
  static TPackedReadBudget ForFile(const std::string& FileName) {
    std::error_code Ec;
    const uint64_t Size = std::filesystem::file_size(FileName, Ec);
    return TPackedReadBudget(Ec ? 0 : Size);
  }

  // Counts bytes unpacked; false when they go beyond the bound.
  bool Inflate(uint64_t Bytes) {
    Inflated += Bytes;
    return Inflated <= MaxInflated;
  }
  // Counts blanks written out for the elements that stand for them; false when they go
  // beyond the bound.
  bool Blanks(uint64_t Count) {
    Blanked += Count;
    return Blanked <= BlanksAllowance + BlanksPerByte * Inflated;
  }
  // Counts memory about to be held (negative: given back); false, counting nothing, when
  // it would go beyond the bound.
  bool Hold(int64_t Bytes) {
    if (Bytes > 0 && Held + Bytes > MaxHeld) return false;
    Held += Bytes;
    return true;
  }
  // GrowWithin this budget.
  template <class TGrowing>
  bool Grow(TGrowing& V, size_t Count, size_t Size) {
    return GrowWithin(V, Count, Size, [this](int64_t Bytes) { return Hold(Bytes); });
  }

  // What a text held in a string costs beyond the string itself (short texts are kept
  // inside it).
  static int64_t TextHeap(size_t Size) { return Size > 15 ? static_cast<int64_t>(Size) + 17 : 0; }

  uint64_t MaxInflated;
  int64_t MaxHeld;
  uint64_t Inflated = 0;
  uint64_t Blanked = 0;
  int64_t Held = 0;
};

// What the cells of a table read may hold: no more than three quarters of the memory that
// was free when the read began (the rest stays for the program and the system).
class TSheetMemory {
public:
  // Counts Bytes about to be held (negative: given back); false, counting nothing, when
  // they would take more than the free memory allows.
  bool Hold(int64_t Bytes) {
    // What is free is looked at once, when the first bytes are to be held.
    if (FLimit < 0) FLimit = std::max<int64_t>(0, AvailableMemoryBytes()) / 4 * 3;
    if (Bytes > 0 && FHeld + Bytes > FLimit) return false;
    FHeld += Bytes;
    return true;
  }
  template <class TGrowing>
  bool Grow(TGrowing& V, size_t Count, size_t Size) {
    return GrowWithin(V, Count, Size, [this](int64_t B) { return Hold(B); });
  }

private:
  int64_t FHeld = 0, FLimit = -1;
};

// Why a sheet is refused with a cell (or shared string) longer than SheetMaxCellText.
inline constexpr const char* SheetCellTooLong = "a cell holds too much text";
// Why a table is refused that would take more memory than is free.
inline constexpr const char* SheetTooLargeForMemory = "the table needs more memory than is free";

// What a sheet read may cost: what the file's size bounds (bytes unpacked, unfinished tags,
// what shared strings cost beyond their text), the memory the table's cells and texts take
// (TableHeld: LoadFromFile builds the table and counts what it holds; ReadCells hands the
// cells on and counts only the text a table repeats, a repeated cell or a shared string,
// as if it were held; RunsHanded: ReadCellRuns hands a repeated cell on once with its count
// and copies none of its text, so that only the reader's caller knows what it keeps of
// them, and bounds it), and the cells that repetition makes, at most
// TDocBaseSpreadsheetMinimal::MaxReadCells.
struct TSheetReadBounds {
  TSheetReadBounds(const std::string& FileName, bool ATableHeld, bool ARunsHanded = false)
      : File(TPackedReadBudget::ForFile(FileName)), TableHeld(ATableHeld), RunsHanded(ARunsHanded) {}
  TPackedReadBudget File;
  TSheetMemory Memory;
  const bool TableHeld;
  const bool RunsHanded;
  int64_t RepeatedCells = 0;

  // Counts Cells more cells made by repetition and the Bytes of text they copy; false
  // (Error set to TooMany or to why the memory does not suffice) beyond the bounds.
  bool Repeat(int64_t Cells, int64_t Bytes, const char* TooMany, const char*& Error) {
    RepeatedCells += Cells;
    if (RepeatedCells > TDocBaseSpreadsheetMinimal::MaxReadCells) Error = TooMany;
    else if (!TableHeld && !RunsHanded && !Memory.Hold(Bytes))
      Error = "the text the table repeats needs more memory than is free";
    return Error == nullptr;
  }
};

// A number as the text a spreadsheet shows for it in a cell of the General format: whole
// numbers below 2^53 with all their digits; others rounded to 15 significant digits,
// in plain decimal notation from 1E-9 up to below 1E+15 as long as that takes at most 16
// decimals, else in exponent notation ("1.5E-10", "1.23456789012346E+017"). Text that is
// no finite number stays as it is.
std::string SheetNumberText(const std::string& V);

// A sheet's table built from its cells as they come: each row only as long as its own
// cells need while reading, all as wide as the widest at the end (Finish), so the time
// grows with the cells, not with rows times columns. The table as it is held once
// finished (every row as wide as the widest) counts against MaxReadCells and against the
// free memory, its texts too; empty rows and cells cost no text.
struct TSheetTableFill {
  TSheetTableFill(TStrArray2D& AData, TSheetMemory& AMemory, const char* ATooMany)
      : Data(AData), Memory(AMemory), TooMany(ATooMany) {}
  TStrArray2D& Data;
  TSheetMemory& Memory;
  const char* TooMany;
  const char* Error = nullptr;
  int32_t Widest = -1;

  // Stores the text at (Row, Column); false (Error set) beyond the bounds.
  bool Add(int32_t Row, int32_t Column, std::string& Text) {
    const int64_t Rows = std::max<int64_t>(static_cast<int64_t>(Data.size()), int64_t{Row} + 1);
    const int64_t Width = std::max(Widest, Column) + int64_t{1};
    if (Rows * Width > TDocBaseSpreadsheetMinimal::MaxReadCells) {
      Error = TooMany;
      return false;
    }
    const int64_t Shape = Rows * static_cast<int64_t>(sizeof(TStrArray) + 16) +
                          Rows * Width * static_cast<int64_t>(sizeof(std::string));
    if (!Memory.Hold(Shape - FShape + TPackedReadBudget::TextHeap(Text.size()))) {
      Error = SheetTooLargeForMemory;
      return false;
    }
    FShape = Shape;
    if (static_cast<size_t>(Row) >= Data.size()) Data.resize(static_cast<size_t>(Row) + 1);
    Widest = std::max(Widest, Column);
    TStrArray& Target = Data[static_cast<size_t>(Row)];
    if (Target.size() <= static_cast<size_t>(Column)) Target.resize(static_cast<size_t>(Column) + 1);
    Target[static_cast<size_t>(Column)] = std::move(Text);
    return true;
  }
  // Makes every row as wide as the widest.
  void Finish() {
    for (TStrArray& R : Data) R.resize(static_cast<size_t>(Widest) + 1);
  }

private:
  int64_t FShape = 0;
};

// Unpacks the entry Name of the archive piece by piece into Reader (a TXMLPieceReader),
// within the file's budget: beyond it the reading stops with Error set to TooLarge. False
// when the archive has no such entry or it is empty. Raises what the archive reader raises.
template <class TReader>
bool FeedPackedPart(TZipFileExtractor& Z, const std::string& Name, uint64_t MaxSize, TPackedReadBudget& Budget,
                    TReader& Reader, const char*& Error, const char* TooLarge) {
  bool Any = false;
  Z.ExtractFilePieces(Name, MaxSize, [&](std::string_view Piece) {
    Any = Any || !Piece.empty();
    // A tag that does not end is kept whole until it does: its room counts as well.
    if (!Budget.Inflate(Piece.size()) || !Budget.Grow(Reader.Pending(), Piece.size(), 1)) {
      Error = TooLarge;
      return false;
    }
    return Reader.Feed(Piece);
  });
  return Any;
}

// Builds a sheet's table (emptied first) from the cells Read hands on within the bounds;
// false, with the table empty and ErrorText saying why when the table grew beyond the
// bounds, when Read fails.
inline bool LoadSheetTable(const std::string& FileName, TStrArray2D& Data, const char* TooMany,
                           std::string& ErrorText,
                           const std::function<bool(TSheetReadBounds& Bounds, const TSheetCellFunc& OnCell)>& Read) {
  TSheetReadBounds Bounds(FileName, true);
  TSheetTableFill Fill(Data, Bounds.Memory, TooMany);
  const bool Ok = Read(Bounds, [&](int32_t Row, int32_t Col, std::string& Text) { return Fill.Add(Row, Col, Text); });
  if (!Ok || Fill.Error) {
    TStrArray2D().swap(Data);
    if (Fill.Error) ErrorText = Fill.Error;
    return false;
  }
  Fill.Finish();
  return true;
}
