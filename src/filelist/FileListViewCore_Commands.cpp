// The list's commands that need no widget: the busy check of the commands, the selected
// entries, status and category names, the file limit, the delete keys and the header sort
// toggle.
#include "FileListViewCore.h"

#include <algorithm>

bool TFileListViewCore::GetSelectedItemInfo(std::string& FileName, int32_t& ID, int32_t& Index, int32_t& Row) {
  const int32_t row = ViewSelectedRow();
  const int32_t idx = RowToItemIndex(row);
  if (row < 0 || idx < 0) {
    FileName.clear();
    ID = 0;
    Index = -1;
    Row = -1;
    return false;
  }
  const TFileListViewItem& it = FileItems[size_t(idx)];
  FileName = it.FileName;
  ID = it.ID;
  Index = idx;
  Row = row;
  return true;
}

void TFileListViewCore::GetSelectedFileNames(TStrArray& Names) { Names = GetSelectedFileNames(); }

void TFileListViewCore::GetStatusText(int32_t Status, std::string& Text) const {
  Text = Status >= 0 && size_t(Status) < StatusTexts.size() ? StatusTexts[size_t(Status)] : std::string("?");
}

std::string TFileListViewCore::GetStatusText(int32_t Status) const {
  std::string s;
  GetStatusText(Status, s);
  return s;
}

void TFileListViewCore::GetCategoryName(int32_t Category, bool Plural, std::string& Text) const {
  const auto& names = Plural ? Texts.CategoryNamesPlural : Texts.CategoryNames;
  Text = Category >= 0 && size_t(Category) < names.size() ? names[size_t(Category)] : std::string();
}

std::string TFileListViewCore::GetCategoryName(int32_t Category) const {
  std::string s;
  GetCategoryName(Category, false, s);
  return s;
}

void TFileListViewCore::SetFileLimit(int32_t Value) {
  if (Value == FileLimit || CommandRefused()) return;
  FileLimit = Value;
  // 0 or less means no limit: nothing is cut.
  if (Value <= 0 || ItemCount() <= Value) return;
  CommitCellEdit();
  FileItems.resize(size_t(Value));
  std::erase_if(VisibleIndexes, [Value](int32_t i) { return i >= Value; });
  RefreshList();
}

bool TFileListViewCore::CommandRefused() {
  if (!Busy()) return false;
  ListBusy();
  return true;
}

void TFileListViewCore::DeleteKeyPressed(bool OnlyShift, bool OnlyCtrl) {
  if (!AllowDelKey || CommandRefused()) return;
  CommitCellEdit();
  const auto run = [](const std::function<void()>& F) {
    if (F) F();
  };
  if (OnlyShift)
    run(CommandHooks.RemoveNotSelected);
  else if (OnlyCtrl)
    run(CommandHooks.RemoveAll);
  else
    run(CommandHooks.RemoveSelected);
}

void TFileListViewCore::ColumnHeaderClick(int32_t Column) {
  TFileListViewColumnType type = flvColNone;
  int32_t id = 0;
  const bool sorts = GetColumnType(Column, type, id) && AllowSortingColumnHeaders;
  // A click that would sort is refused as the sort commands are, and changes nothing: the
  // selection stays, and the next click sorts as this one would have.
  if (sorts && CommandRefused()) return;
  ViewClearSelection();
  if (!sorts) return;
  CommitCellEdit();
  const auto& sort = HeaderSortAscending ? CommandHooks.SortAscending : CommandHooks.SortDescending;
  HeaderSortAscending = !HeaderSortAscending;
  if (sort) sort(type, id);
}
