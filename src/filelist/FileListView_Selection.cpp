// Selection events of the list's rows and rearranging by dragging rows within the list.
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>

#include "FileListView.h"

namespace {
// Selection ranges are rectangles of cells, so a row can occur in several. Rows 2 to 4 in one
// column and 3 to 5 in another give 2, 3, 4, 3, 4, 5 and, after sorting, 2, 3, 4, 5.
std::vector<int> RowsOf(const QItemSelection& Selection) {
  std::vector<int> rows;
  for (const QItemSelectionRange& r : Selection)
    for (int row = r.top(); row <= r.bottom(); ++row) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  // std::unique removes only neighbouring duplicates, hence the sort before it.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}
}  // namespace

// Must run after the model is set, because setModel gives the view a new selection model and this
// connection would stay with the old one.
void TFileListView::ConnectEditingAndSelection() {
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& ASelected, const QItemSelection& ADeselected) {
            // Rows that lose the selection are reported before those that gain it.
            for (int row : RowsOf(ADeselected)) ListViewSelectItem(row, false);
            for (int row : RowsOf(ASelected)) ListViewSelectItem(row, true);
          });
  // A column divider drag ends editing; a header click sorts (an open edit is taken first).
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
    // FSettingWidths keeps width changes made while it is set from ending an edit.
    if (!FSettingWidths) EndCellEdit();
  });
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int ASection) { ColumnHeaderClick(ASection); });
  // Applies the initial value here, since SetAllowItemRearranging returns early when the value is
  // unchanged.
  setAcceptDrops(AllowItemRearranging);
  setDragEnabled(AllowItemRearranging);
  setDragDropMode(AllowItemRearranging ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
  setDropIndicatorShown(true);
}

TIntArray TFileListView::ViewSelectedRows() const {
  TIntArray rows;
  if (!selectionModel()) return rows;
  // selectedRows(0) gives one index per fully selected row, in no promised order, hence the sort.
  for (const QModelIndex& i : selectionModel()->selectedRows(0)) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TFileListView::ViewClearSelection() {
  // Clearing emits selectionChanged, so the deselected rows still reach ListViewSelectItem.
  if (selectionModel()) selectionModel()->clearSelection();
}

void TFileListView::SetAllowItemRearranging(bool Value) {
  if (Value == AllowItemRearranging) return;
  AllowItemRearranging = Value;
  setAcceptDrops(Value);
  setDragEnabled(Value);
  setDragDropMode(Value ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void TFileListView::ListViewDragOver(QObject* Source, int32_t, int32_t, bool& Accept) {
  // A drag from this list may name the view or its viewport as source; the position plays no part.
  Accept = ListViewCanDrop(Source == this || Source == viewport());
}

void TFileListView::ListViewDragDrop(QObject* Source, int32_t, int32_t Y) {
  if (!ListViewCanDrop(Source == this || Source == viewport())) return;
  // The dragged rows are the selected ones. Below the last row, rowAt gives -1, which is passed on
  // as the target.
  RearrangeItems(ViewSelectedRows(), rowAt(Y));
}

// An entering drag is judged as a moving one.
void TFileListView::dragEnterEvent(QDragEnterEvent* AEvent) { dragMoveEvent(AEvent); }

void TFileListView::dragMoveEvent(QDragMoveEvent* AEvent) {
  bool accept = false;
  ListViewDragOver(AEvent->source(), AEvent->position().toPoint().x(), AEvent->position().toPoint().y(), accept);
  if (accept)
    AEvent->acceptProposedAction();
  else
    AEvent->ignore();
}

void TFileListView::dropEvent(QDropEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  bool accept = false;
  // The drop is judged by the same method as the movement before it.
  ListViewDragOver(AEvent->source(), p.x(), p.y(), accept);
  if (!accept) {
    AEvent->ignore();
    return;
  }
  // The move is ours: the view must not remove the dragged rows afterwards.
  AEvent->setDropAction(Qt::CopyAction);
  AEvent->accept();
  ListViewDragDrop(AEvent->source(), p.x(), p.y());
}
