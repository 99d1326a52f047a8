// Reading the cell texts of an ODS spreadsheet's first table.
#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "ZelDocDOM.h"
#include "ZelDocODSMinimal.h"
#include "ZelZIPObjects.h"

namespace {

// The widest row spreadsheet programs make; repeated cells beyond it are dropped.
constexpr int64_t MaxRowCells = 16384;
// The most blanks one <text:s> element stands for (a cell holds at most 32767 characters).
constexpr int32_t MaxSpaceRun = 32767;

// The text of one paragraph: its text with entities decoded, <text:s> as its blanks,
// <text:tab> as a tab and <text:line-break> as a line break; the text inside any other
// element (spans, links) counts, the markup does not.
void AppendParagraphText(const TDOMNode* Paragraph, std::string& Out) {
  std::vector<std::pair<const TDOMNode*, size_t>> Stack{{Paragraph, 0}};
  while (!Stack.empty()) {
    auto& [Node, Next] = Stack.back();
    if (Next >= Node->Children.size()) {
      Stack.pop_back();
      continue;
    }
    const TDOMNode* C = Node->Children[Next++];
    if (C->NodeType == dntText) {
      Out += DOMDecodeEntities(C->NodeText);
    } else if (C->TagName == "text:s") {
      const int32_t N = std::clamp(C->GetAttributeInt("text:c", 1), 1, MaxSpaceRun);
      Out.append(static_cast<size_t>(N), ' ');
    } else if (C->TagName == "text:tab") {
      Out += '\t';
    } else if (C->TagName == "text:line-break") {
      Out += '\n';
    } else if (C->TagName != "office:annotation" && C->TagName != "text:note") {
      Stack.push_back({C, 0});
    }
  }
}

// A cell's text: all its paragraphs joined by line breaks; without a paragraph, its
// string value.
std::string CellText(TDOMNode* Cell) {
  std::string Text;
  bool Any = false;
  for (const TDOMNode* C : Cell->Children) {
    if (C->NodeType == dntText || (C->TagName != "text:p" && C->TagName != "text:h")) continue;
    if (Any) Text += '\n';
    AppendParagraphText(C, Text);
    Any = true;
  }
  if (!Any && Cell->HasAttribute("office:string-value"))
    Text = DOMDecodeEntities(Cell->GetAttribute("office:string-value"));
  return Text;
}

}  // namespace

bool TDocODSMinimal::LoadFromFile(const std::string& FileName) {
  SetData(TStrArray2D());
  ErrorText.clear();
  std::error_code Ec;
  if (!std::filesystem::is_regular_file(FileName, Ec)) return false;
  std::string Content;
  try {
    TZipFileExtractor Z(FileName);
    Z.MaxEntrySize = MaxReadEntrySize;
    Z.ExtractFile("content.xml", Content);
  } catch (const std::exception& E) {
    ErrorText = E.what();
    return false;
  }
  if (Content.empty()) return false;
  TDocDOM Dom;
  if (!Dom.ParseText(Content)) {
    ErrorText = "content nested too deeply";
    return false;
  }
  Content.clear();
  TDOMNode* Table =
      Dom.NodeByPath("office:document-content/office:body/office:spreadsheet/table:table");
  if (!Table) return false;

  // Empty cells and rows cost nothing until a value follows them: spreadsheet programs
  // end every row with the rest of the sheet's columns as one repeated empty cell and the
  // table with the rest of its rows, and neither belongs to the table read. Repeated
  // cells and rows that hold values stand as often as they are repeated.
  int64_t Total = 0, TextBytes = 0;
  size_t Width = 0;
  int64_t EmptyRows = 0;
  auto Refuse = [&](const char* Why) {
    Data.clear();
    ErrorText = Why;
    return false;
  };
  // Counts cells and text about to be stored; false when they go beyond the bounds.
  auto Budget = [&](int64_t Cells, int64_t Bytes) {
    Total += Cells;
    TextBytes += Bytes;
    return Total <= MaxReadCells && TextBytes <= MaxReadTextBytes;
  };
  TDOMNodeArray Rows;
  Table->GetNodesByTagName("table:table-row", Rows);
  for (TDOMNode* RowNode : Rows) {
    const int64_t RowRepeat =
        std::clamp<int64_t>(RowNode->GetAttributeInt("table:number-rows-repeated", 1), 1, MaxSheetRows);
    TStrArray Row;
    int64_t EmptyCells = 0;
    // The row's cells in order; a cell covered by a merged one keeps its place as an
    // empty cell.
    for (TDOMNode* Cell : RowNode->Children) {
      if (Cell->NodeType == dntText) continue;
      std::string Text;
      if (Cell->TagName == "table:table-cell") Text = CellText(Cell);
      else if (Cell->TagName != "table:covered-table-cell") continue;
      const int64_t Room = MaxRowCells - static_cast<int64_t>(Row.size()) - EmptyCells;
      const int64_t Repeat =
          std::min<int64_t>(Cell->GetAttributeInt("table:number-columns-repeated", 1), Room);
      if (Repeat <= 0) continue;
      if (Text.empty()) {
        EmptyCells += Repeat;
        continue;
      }
      // A repeated cell copies its text each time: bound what that adds up to.
      if (!Budget(EmptyCells + Repeat, Repeat * static_cast<int64_t>(Text.size())))
        return Refuse(TextBytes > MaxReadTextBytes ? "the table holds too much text"
                                                   : "the table has too many cells");
      Row.resize(Row.size() + static_cast<size_t>(EmptyCells));
      EmptyCells = 0;
      for (int64_t K = 1; K < Repeat; ++K) Row.push_back(Text);
      Row.push_back(std::move(Text));
    }
    if (Row.empty()) {
      EmptyRows += RowRepeat;
      continue;
    }
    const int64_t Before = static_cast<int64_t>(Data.size()) + EmptyRows;
    if (Before >= MaxSheetRows) break;  // rows beyond the largest sheet are dropped
    const int64_t Copies = std::min<int64_t>(RowRepeat, MaxSheetRows - Before);
    int64_t RowBytes = 0;
    for (const std::string& T : Row) RowBytes += static_cast<int64_t>(T.size());
    // The first copy was counted while the row was read.
    if (!Budget((Copies - 1) * static_cast<int64_t>(Row.size()), (Copies - 1) * RowBytes))
      return Refuse(TextBytes > MaxReadTextBytes ? "the table holds too much text"
                                                 : "the table has too many cells");
    Width = std::max(Width, Row.size());
    // Every row is made as wide as the widest at the end: bound the table that gives.
    if ((Before + Copies) * static_cast<int64_t>(Width) > MaxReadCells)
      return Refuse("the table has too many cells");
    Data.resize(static_cast<size_t>(Before));
    EmptyRows = 0;
    for (int64_t K = 1; K < Copies; ++K) Data.push_back(Row);
    Data.push_back(std::move(Row));
  }
  for (TStrArray& R : Data) R.resize(Width);
  return true;
}
