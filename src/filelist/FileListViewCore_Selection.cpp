// Selection events of the list's rows and rearranging the entries by dragging rows.
#include "FileListViewCore.h"

#include <algorithm>

// Passes a row's selection change to OnSelectFileListItem with both the row and the entry index,
// which differ under a filter. A row without an entry raises no event.
void TFileListViewCore::ListViewSelectItem(int32_t ARow, bool ASelected) {
  if (ARow < 0 || ARow >= RowCount()) return;
  const int32_t idx = RowToItemIndex(ARow);
  if (idx < 0) return;
  if (OnSelectFileListItem) {
    const TFileListViewItem& it = FileItems[size_t(idx)];
    OnSelectFileListItem(this, ARow, ASelected, idx, it.ID, it.FileName);
  }
}

// Rows and entries coincide only without a filter, so rearranging is refused while one is on.
bool TFileListViewCore::ListViewCanDrop(bool ASourceIsList) const {
  return AllowItemRearranging && ASourceIsList && !FilterOn;
}

void TFileListViewCore::RearrangeItems(const TIntArray& SelectedRows, int32_t TargetRow) {
  if (!ListViewCanDrop(true) || CommandRefused()) return;
  CommitCellEdit();
  const int32_t n = ItemCount();
  std::vector<bool> selected(size_t(n), false);
  for (int32_t r : SelectedRows)
    if (r >= 0 && r < n) selected[size_t(r)] = true;
  // A target outside the list becomes -1, which appends the block at the end.
  const int32_t t = TargetRow >= 0 && TargetRow < n ? TargetRow : -1;
  TFileListViewItems remaining, block;
  remaining.reserve(size_t(n));
  int32_t above = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (selected[size_t(i)]) {
      block.push_back(std::move(FileItems[size_t(i)]));
      if (t >= 0 && i < t) ++above;
    } else {
      remaining.push_back(std::move(FileItems[size_t(i)]));
    }
  }
  size_t ins = remaining.size();
  // If a dragged row stood above the target, the block goes behind it, otherwise before it. With
  // six entries, rows 1 and 2 dropped on 4 give 4 - 2 + 1 = 3 and the order 0 3 4 1 2 5; row 4
  // dropped on 1 gives 0 4 1 2 3 5.
  if (t >= 0) ins = std::min(remaining.size(), size_t(above == 0 ? t : t - above + 1));
  remaining.insert(remaining.begin() + std::ptrdiff_t(ins), std::make_move_iterator(block.begin()),
                   std::make_move_iterator(block.end()));
  FileItems = std::move(remaining);
  ViewClearSelection();
  RefreshList();
  if (OnRearrangingDone) OnRearrangingDone(this);
}
