// Reading the cell texts of an ODS spreadsheet's first table. The content part is read as
// it is unpacked, element by element, without a tree of the whole part: what stays in
// memory is one row (each repeated cell once) and the table itself, bounded by the free
// memory; the cells repetition makes are bounded by their number, and the blanks that
// space elements stand for by the bytes unpacked.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <utility>
#include <vector>

#include "ZelDocDOM.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXMLPieces.h"
#include "ZelZIPObjects.h"

namespace {

// The widest row spreadsheet programs make; repeated cells beyond it are dropped.
constexpr int64_t MaxRowCells = 16384;
// The most bytes of the content part read.
constexpr uint64_t MaxStreamedEntrySize = 16ull * 1024 * 1024 * 1024;
// The most blanks one <text:s> element stands for (a cell holds at most 32767 characters).
constexpr int32_t MaxSpaceRun = 32767;

// An integer attribute as spreadsheet programs read it: trimmed, the default when it is
// no number.
int32_t IntAttribute(std::string_view Raw, int32_t Default) {
  int32_t V;
  return TryStrToInt(TrimStr(DOMDecodeEntities(Raw)), V) ? V : Default;
}

// The elements of the content on the way to the first table, by depth.
constexpr std::string_view TablePath[] = {"document-content", "body", "spreadsheet", "table"};
constexpr int32_t TableDepth = 4;

// The first table's cells with a value, handed on as they come. Empty cells and rows cost
// nothing until a value follows them: spreadsheet programs end every row with the rest of
// the sheet's columns as one repeated empty cell and the table with the rest of its rows,
// and neither belongs to the table read. Repeated cells and rows that hold values stand as
// often as they are repeated; the row being read keeps a repeated cell's text once.
struct TContentHandler {
  TContentHandler(TSheetReadBounds& ABounds, const TSheetRowFunc& AOnRow, const std::atomic<bool>* AStop)
      : Bounds(ABounds), OnRow(AOnRow), Stop(AStop) {}
  TSheetReadBounds& Bounds;
  const TSheetRowFunc& OnRow;
  const std::atomic<bool>* Stop;
  const char* Error = nullptr;
  bool Ended = false;  // OnCell asked to stop

  int32_t Depth = 0;
  int32_t PathDepth = 0;  // how many elements of TablePath the open elements follow
  bool SawTable = false, InTable = false, TableEnded = false;
  int64_t RowIndex = 0;  // the sheet row of the next row element

  // The row being read: its repetition, the column of its next cell and its cells with
  // a value, each as often as it is repeated; what their texts hold in memory.
  struct TRowCell {
    int32_t Column, Repeat;
    std::string Text;
  };
  int32_t RowDepth = 0;  // 0: not in a row
  int64_t RowRepeat = 1, Column = 0;
  std::vector<TRowCell> Cells;
  int64_t RowHeld = 0;
  std::vector<TSheetCellRun> Runs;  // the row as it is handed on

  // The cell being read.
  int32_t CellDepth = 0;  // 0: not in a cell
  int64_t CellRepeat = 1;
  bool Covered = false;  // a cell a merged one covers: it keeps its place, empty
  bool HaveStringValue = false;
  std::string StringValue, ValueType, Value, DateValue, TimeValue, BooleanValue;
  std::string CellText;
  bool AnyParagraph = false;
  bool AnyCharacter = false;   // the paragraphs hold a character
  int32_t ParagraphDepth = 0;  // 0: not in a paragraph
  int32_t SkipDepth = 0;       // inside an annotation or note of a paragraph
  std::string Raw;             // text of the paragraph not yet decoded

  bool Stopped() const { return Error || Ended || (Stop && Stop->load(std::memory_order_relaxed)); }

  void Start(std::string_view Name, std::string_view Tag) {
    ++Depth;
    if (!InTable) {
      if (!SawTable && PathDepth == Depth - 1 && Depth <= TableDepth && Name == TablePath[Depth - 1]) {
        PathDepth = Depth;
        if (Depth == TableDepth) SawTable = InTable = true;
      }
      return;
    }
    if (CellDepth > 0) {
      CellPart(Name, Tag);
      return;
    }
    if (Name == "table-row") {
      if (RowDepth > 0) return;
      RowDepth = Depth;
      RowRepeat = 1;
      XMLEachAttribute(Tag, [&](std::string_view A, std::string_view V) {
        if (A == "table:number-rows-repeated") RowRepeat = std::clamp<int64_t>(IntAttribute(V, 1), 1, TDocBaseSpreadsheetMinimal::MaxSheetRows);
      });
      Column = 0;
      ClearRow();
    } else if (RowDepth > 0 && Depth == RowDepth + 1 && (Name == "table-cell" || Name == "covered-table-cell")) {
      StartCell(Tag, Name == "covered-table-cell");
    }
  }

  void End(std::string_view Name) {
    const int32_t Closing = Depth;
    if (Depth > 0) --Depth;
    if (!InTable) {
      if (PathDepth >= Closing) PathDepth = Closing - 1;
      return;
    }
    if (CellDepth > 0) {
      if (Closing == CellDepth) EndCell();
      else CellPartEnd(Name, Closing);
      return;
    }
    if (RowDepth > 0 && Closing == RowDepth) {
      EndRow();
    } else if (Closing == TableDepth) {
      InTable = false;
      TableEnded = true;
      PathDepth = Closing - 1;
    }
  }

  void Text(std::string_view T) {
    if (ParagraphDepth > 0 && SkipDepth == 0) {
      Raw.append(T);
      CheckCellSize();
    }
  }

  // One cell's text is bounded on its own: no cell of a spreadsheet comes near it.
  void CheckCellSize() {
    if (Raw.size() + CellText.size() > SheetMaxCellText) Error = SheetCellTooLong;
  }

  void StartCell(std::string_view Tag, bool ACovered) {
    CellDepth = Depth;
    Covered = ACovered;
    CellRepeat = 1;
    HaveStringValue = false;
    StringValue.clear();
    ValueType.clear();
    Value.clear();
    DateValue.clear();
    TimeValue.clear();
    BooleanValue.clear();
    CellText.clear();
    AnyParagraph = AnyCharacter = false;
    XMLEachAttribute(Tag, [&](std::string_view A, std::string_view V) {
      if (A == "table:number-columns-repeated") {
        // As LibreOffice reads it: a count below 1 stands for one cell.
        CellRepeat = std::max<int64_t>(IntAttribute(V, 1), 1);
      } else if (A == "office:string-value") {
        HaveStringValue = true;
        StringValue = DOMDecodeEntities(V);
      } else if (A == "office:value-type") {
        ValueType = V;
      } else if (A == "office:value") {
        Value = DOMDecodeEntities(V);
      } else if (A == "office:date-value") {
        DateValue = DOMDecodeEntities(V);
      } else if (A == "office:time-value") {
        TimeValue = DOMDecodeEntities(V);
      } else if (A == "office:boolean-value") {
        BooleanValue = DOMDecodeEntities(V);
      }
    });
  }

  void FlushRaw() {
    if (Raw.empty()) return;
    CellText += DOMDecodeEntities(Raw);
    AnyCharacter = true;
    Raw.clear();
  }

  // An element inside a cell: a paragraph of it, or something inside a paragraph.
  void CellPart(std::string_view Name, std::string_view Tag) {
    if (ParagraphDepth == 0) {
      if (Depth == CellDepth + 1 && (Name == "p" || Name == "h")) {
        if (AnyParagraph) CellText += '\n';
        AnyParagraph = true;
        ParagraphDepth = Depth;
      }
      return;
    }
    if (SkipDepth > 0) return;
    FlushRaw();
    if (Name == "s") {
      int32_t N = 1;
      XMLEachAttribute(Tag, [&](std::string_view A, std::string_view V) {
        if (A == "text:c") N = IntAttribute(V, 1);
      });
      const size_t Blanks = static_cast<size_t>(std::clamp(N, 1, MaxSpaceRun));
      // A few bytes stand for thousands of blanks: what they make is bounded by what was
      // unpacked, so that the work stays in proportion to the file's text.
      if (!Bounds.File.Blanks(Blanks)) {
        Error = "the blanks of the cells take more than the file's size allows";
        return;
      }
      CellText.append(Blanks, ' ');
      AnyCharacter = true;
      CheckCellSize();
    } else if (Name == "tab") {
      CellText += '\t';
      AnyCharacter = true;
    } else if (Name == "line-break") {
      CellText += '\n';
      AnyCharacter = true;
    } else if (Name == "annotation" || Name == "note") {
      SkipDepth = Depth;
    }
  }

  void CellPartEnd(std::string_view, int32_t Closing) {
    if (SkipDepth > 0) {
      if (Closing == SkipDepth) SkipDepth = 0;
      return;
    }
    if (ParagraphDepth == 0) return;
    FlushRaw();
    if (Closing == ParagraphDepth) ParagraphDepth = 0;
  }

  // The text a typed cell shows when its paragraphs hold none: numbers as a cell of the
  // General format shows them, booleans as TRUE or FALSE, dates and times as written.
  std::string TypedValueText() const {
    if (ValueType == "float" || ValueType == "percentage" || ValueType == "currency")
      return Value.empty() ? std::string() : SheetNumberText(Value);
    if (ValueType == "date") return DateValue;
    if (ValueType == "time") return TimeValue;
    if (ValueType == "boolean") {
      const std::string B = TrimStr(BooleanValue.empty() ? Value : BooleanValue);
      if (B == "true" || B == "1") return "TRUE";
      if (B == "false" || B == "0") return "FALSE";
      return B;
    }
    return std::string();
  }

  // The text the cell shows: that of its paragraphs; when they hold no character, its
  // string value (a cell of the string type, or of no type), else its typed value, else
  // the line breaks between its empty paragraphs.
  std::string ShownText() {
    std::string Shown = std::move(CellText);
    CellText.clear();
    if (Covered) return std::string();
    if (AnyCharacter) return Shown;
    const bool StringCell = ValueType.empty() || ValueType == "string";
    std::string Stored = HaveStringValue && StringCell ? StringValue : TypedValueText();
    return Stored.empty() ? Shown : Stored;
  }

  void EndCell() {
    FlushRaw();
    CellDepth = ParagraphDepth = SkipDepth = 0;
    std::string Shown = ShownText();
    const int64_t Repeat = std::min<int64_t>(CellRepeat, MaxRowCells - Column);
    if (Repeat <= 0) return;
    if (!Shown.empty()) {
      // The copies beyond the first, and the text they copy; the row holds the text once.
      const int64_t Size = static_cast<int64_t>(Shown.size());
      if (!Bounds.Repeat(Repeat - 1, (Repeat - 1) * Size, "the table has too many cells", Error)) return;
      if (!Bounds.Memory.Hold(Size)) {
        Error = SheetTooLargeForMemory;
        return;
      }
      RowHeld += Size;
      Cells.push_back({static_cast<int32_t>(Column), static_cast<int32_t>(Repeat), std::move(Shown)});
    }
    Column += Repeat;
  }

  // Forgets the row's cells and gives back what their texts held.
  void ClearRow() {
    Cells.clear();
    Bounds.Memory.Hold(-RowHeld);
    RowHeld = 0;
  }

  void EndRow() {
    RowDepth = 0;
    const int64_t First = RowIndex;
    RowIndex += RowRepeat;
    // Rows beyond the largest sheet are dropped.
    if (Cells.empty() || First >= TDocBaseSpreadsheetMinimal::MaxSheetRows) {
      ClearRow();
      return;
    }
    const int64_t Copies = std::min<int64_t>(RowRepeat, TDocBaseSpreadsheetMinimal::MaxSheetRows - First);
    int64_t RowCells = 0, RowBytes = 0;
    for (const auto& C : Cells) {
      RowCells += C.Repeat;
      RowBytes += C.Repeat * static_cast<int64_t>(C.Text.size());
    }
    // The first copy of the row was counted while it was read.
    if (Copies > 1 &&
        !Bounds.Repeat((Copies - 1) * RowCells, (Copies - 1) * RowBytes, "the table has too many cells", Error))
      return;
    // The row is handed on once for all its copies; the texts go on to where they are held
    // (or not held) from here.
    Bounds.Memory.Hold(-RowHeld);
    RowHeld = 0;
    Runs.clear();
    for (const auto& C : Cells) Runs.push_back({C.Column, C.Repeat, C.Text, -1});
    if (!OnRow(static_cast<int32_t>(First), static_cast<int32_t>(Copies), Runs)) Ended = true;
    Cells.clear();
  }
};

}  // namespace

bool TDocODSMinimal::ReadCells(const std::string& FileName, const TSheetCellFunc& OnCell,
                               const std::atomic<bool>* Stop) {
  TSheetReadBounds Bounds(FileName, false);
  return ReadCellsWithin(FileName, Bounds, SheetCellsOfRows(OnCell, Stop), Stop);
}

bool TDocODSMinimal::ReadCellRuns(const std::string& FileName, const TSheetRowFunc& OnRow,
                                  const std::atomic<bool>* Stop) {
  TSheetReadBounds Bounds(FileName, false, true);
  return ReadCellsWithin(FileName, Bounds, OnRow, Stop);
}

bool TDocODSMinimal::ReadCellsWithin(const std::string& FileName, TSheetReadBounds& Bounds,
                                     const TSheetRowFunc& OnRow, const std::atomic<bool>* Stop) {
  ErrorText.clear();
  std::error_code Ec;
  if (!std::filesystem::is_regular_file(FileName, Ec)) return false;
  TContentHandler Content(Bounds, OnRow, Stop);
  try {
    TZipFileExtractor Z(FileName);
    TXMLPieceReader<TContentHandler> Reader(Content);
    if (!FeedPackedPart(Z, "content.xml", MaxStreamedEntrySize, Bounds.File, Reader, Content.Error,
                        "the content unpacks to more than the file's size allows"))
      return false;
    if (Reader.TagTooLong()) {
      ErrorText = "the content is damaged";
      return false;
    }
  } catch (const std::exception& E) {
    ErrorText = E.what();
    return false;
  }
  if (Content.Error) {
    ErrorText = Content.Error;
    return false;
  }
  if (Content.Stopped() || !Content.SawTable) return false;
  // A table cut off inside its rows is damaged: what it holds is not all.
  if (!Content.TableEnded) {
    ErrorText = "the content ends inside its table";
    return false;
  }
  return true;
}

bool TDocODSMinimal::LoadFromFile(const std::string& FileName) {
  SetData(TStrArray2D());
  return LoadSheetTable(FileName, Data, "the table has too many cells", ErrorText,
                        [&](TSheetReadBounds& Bounds, const TSheetCellFunc& OnCell) {
                          return ReadCellsWithin(FileName, Bounds, SheetCellsOfRows(OnCell));
                        });
}
