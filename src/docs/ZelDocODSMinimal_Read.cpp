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

  int64_t Total = 0, TextBytes = 0;
  TDOMNodeArray Rows;
  Table->GetNodesByTagName("table:table-row", Rows);
  for (TDOMNode* RowNode : Rows) {
    TStrArray Row;
    // The row's cells in order; a cell covered by a merged one keeps its place as an
    // empty cell.
    for (TDOMNode* Cell : RowNode->Children) {
      if (Cell->NodeType == dntText) continue;
      std::string Text;
      if (Cell->TagName == "table:table-cell") Text = CellText(Cell);
      else if (Cell->TagName != "table:covered-table-cell") continue;
      int64_t Repeat = Cell->GetAttributeInt("table:number-columns-repeated", 1);
      Repeat = std::min<int64_t>(Repeat, MaxRowCells - static_cast<int64_t>(Row.size()));
      if (Repeat <= 0) continue;
      Total += Repeat;
      if (Total > MaxReadCells) {
        Data.clear();
        ErrorText = "the table has too many cells";
        return false;
      }
      // A repeated cell copies its text each time: bound what that adds up to.
      TextBytes += Repeat * static_cast<int64_t>(Text.size());
      if (TextBytes > MaxReadTextBytes) {
        Data.clear();
        ErrorText = "the table holds too much text";
        return false;
      }
      for (int64_t K = 0; K < Repeat; ++K) Row.push_back(Text);
    }
    Data.push_back(std::move(Row));
  }
  return true;
}
