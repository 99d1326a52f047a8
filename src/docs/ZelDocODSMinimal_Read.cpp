// Reading the cell texts of an ODS spreadsheet's first table.
#include <algorithm>
#include <filesystem>

#include "ZelDocDOM.h"
#include "ZelDocODSMinimal.h"
#include "ZelZIPObjects.h"

namespace {

// The widest row spreadsheet programs make; repeated cells beyond it are dropped.
constexpr int64_t MaxRowCells = 16384;

}  // namespace

bool TDocODSMinimal::LoadFromFile(const std::string& FileName) {
  Data.clear();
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
  TDOMNodeArray Rows, Cells;
  Table->GetNodesByTagName("table:table-row", Rows);
  for (TDOMNode* RowNode : Rows) {
    TStrArray Row;
    RowNode->GetNodesByTagName("table:table-cell", Cells);
    for (TDOMNode* Cell : Cells) {
      std::string Text;
      if (TDOMNode* P = Cell->FindNodeByTagName("text:p")) {
        Text = DOMDecodeEntities(P->GetInnerXML());
      } else if (Cell->HasAttribute("office:string-value")) {
        Text = DOMDecodeEntities(Cell->GetAttribute("office:string-value"));
      }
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
