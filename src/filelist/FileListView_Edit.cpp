// The list's cell editors: an edit box or a combo box laid exactly over the cell, its keys,
// and the view's pixel scrolling that editing needs. The editing rules live in the core.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include "FileListView.h"
#include "OwnerDataTableModel.h"

QLineEdit* TFileListView::CellEdit() const { return FCellEdit; }

QComboBox* TFileListView::CellComboBox() const { return FCellComboBox; }

// Y is in viewport coordinates; a Y below the last row gives -1.
int32_t TFileListView::ViewRowAt(int32_t Y) const { return rowAt(Y); }

int32_t TFileListView::ViewHScrollPos() const { return horizontalScrollBar()->value(); }

// QScrollBar clamps the value to its range, so a DX past either end stops at that end.
void TFileListView::ViewScrollBy(int32_t DX) {
  QScrollBar* bar = horizontalScrollBar();
  bar->setValue(bar->value() + DX);
}

void TFileListView::ViewScrollToLeftEnd() { horizontalScrollBar()->setValue(horizontalScrollBar()->minimum()); }

void TFileListView::ViewScrollToRightEnd() { horizontalScrollBar()->setValue(horizontalScrollBar()->maximum()); }

void TFileListView::ViewScrollRowIntoView(int32_t Row) {
  if (Row < 0 || Row >= FModel->rowCount()) return;
  // Only vertically: the column of the next editor scrolls into view on its own.
  const int h = horizontalScrollBar()->value();
  scrollTo(FModel->index(Row, 0), QAbstractItemView::EnsureVisible);
  // scrollTo aims at column 0 and may have moved the view to the left, so the old horizontal
  // position is put back.
  horizontalScrollBar()->setValue(h);
}

// Rect is in viewport coordinates, which fit the editors because they are children of the
// viewport. The scroll has to come before visualRect, as the rectangle depends on the scroll
// position.
void TFileListView::GetCellRect(int32_t Row, int32_t Column, bool ScrollIntoView, QRect& Rect) {
  if (ScrollIntoView) ScrollColumnIntoView(Column);
  Rect = visualRect(FModel->index(Row, Column));
}

// Creates the editor that EditType asks for and keeps it in FCellEdit or FCellComboBox, where
// CellEditorText, eventFilter and CloseCellEditor look for it. Returns false with nothing created
// when ColumnInfoIndex is out of range or the EditType has no editor here.
bool TFileListView::OpenCellEditor(const TFileListViewCellInfo& Cell, const std::string& StartText) {
  if (Cell.ColumnInfoIndex < 0 || size_t(Cell.ColumnInfoIndex) >= ColumnInfos.size()) return false;
  const TFileListViewColumnInfo& rec = ColumnInfos[size_t(Cell.ColumnInfoIndex)];
  QWidget* editor = nullptr;
  if (Cell.EditType == flvEditText) {
    auto* edit = new QLineEdit(viewport());
    edit->setObjectName("CellEdit");
    edit->setText(QString::fromStdString(StartText));
    edit->setAlignment(AlignmentToQt(rec.Alignment) | Qt::AlignVCenter);
    FCellEdit = edit;
    editor = edit;
  } else if (Cell.EditType == flvEditDropDown || Cell.EditType == flvEditDropDownList) {
    auto* combo = new QComboBox(viewport());
    combo->setObjectName("CellComboBox");
    // flvEditDropDown lets the user type a text that is not among the options; flvEditDropDownList
    // allows just the options.
    combo->setEditable(Cell.EditType == flvEditDropDown);
    combo->setMaxVisibleItems(16);
    combo->clear();
    for (const std::string& o : rec.Options) combo->addItem(QString::fromStdString(o));
    // A list-only box shows nothing for a text that is none of its items.
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
      combo->setEditText(QString::fromStdString(StartText));
    else
      combo->setCurrentIndex(combo->findText(QString::fromStdString(StartText), Qt::MatchExactly));
    FCellComboBox = combo;
    editor = combo;
  } else {
    return false;
  }
  QRect r;
  GetCellRect(Cell.Row, Cell.Column, true, r);
  editor->setGeometry(r);
  editor->installEventFilter(this);
  // A filter sees the events delivered to the object it is installed on, so the inner edit of an
  // editable box needs it as well; eventFilter accepts both objects as the open editor.
  if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
    combo->lineEdit()->installEventFilter(this);
  editor->show();
  editor->setFocus(Qt::OtherFocusReason);
  return true;
}

// EditCell.EditType decides which editor is read. Without a matching open editor the result is
// false and Text keeps its value.
bool TFileListView::CellEditorText(std::string& Text) const {
  if (EditCell.EditType == flvEditText && FCellEdit) {
    Text = FCellEdit->text().toStdString();
    return true;
  }
  if ((EditCell.EditType == flvEditDropDown || EditCell.EditType == flvEditDropDownList) && FCellComboBox) {
    Text = FCellComboBox->currentText().toStdString();
    return true;
  }
  return false;
}

void TFileListView::CloseCellEditor() {
  // Detached first, so that freeing the editor (and its focus loss) applies nothing.
  QWidget* editor = FCellEdit ? static_cast<QWidget*>(FCellEdit) : static_cast<QWidget*>(FCellComboBox);
  FCellEdit = nullptr;
  FCellComboBox = nullptr;
  if (!editor) return;
  editor->removeEventFilter(this);
  if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
    combo->lineEdit()->removeEventFilter(this);
  // Read before hide(), which takes the focus away from the editor. The list takes the focus back
  // only if the editor or a child of it had it, so a widget the user has just clicked keeps it.
  const bool hadFocus = editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget());
  editor->hide();
  editor->deleteLater();  // its own key handler may still be running
  if (hadFocus) setFocus(Qt::OtherFocusReason);
}

// Translates the keys of the open editor for the core: Escape and Enter go to CellEditKeyPress as
// characters 27 and 13, Tab goes to CellEditKeyDown as key 9. Returning true consumes them, so Tab
// does not move the focus and a surrounding dialog does not react to Enter or Escape.
bool TFileListView::eventFilter(QObject* AWatched, QEvent* AEvent) {
  QWidget* editor = FCellEdit ? static_cast<QWidget*>(FCellEdit) : static_cast<QWidget*>(FCellComboBox);
  const bool ours = editor && (AWatched == editor || (FCellComboBox && AWatched == FCellComboBox->lineEdit()));
  if (!ours) return QTableView::eventFilter(AWatched, AEvent);
  if (AEvent->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(AEvent);
    char press = 0;
    uint16_t down = 0;
    switch (key->key()) {
      case Qt::Key_Escape: press = 27; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: press = 13; break;
      case Qt::Key_Tab:
      case Qt::Key_Backtab: down = 9; break;
      default: break;
    }
    if (press) {
      CellEditKeyPress(press);
      return true;
    }
    if (down) {
      // Qt reports Shift+Tab as Key_Backtab, so either that key or the Shift modifier means
      // backwards.
      CellEditKeyDown(down, key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier));
      return true;
    }
  } else if (AEvent->type() == QEvent::FocusOut) {
    // The editor's exit: the value is taken; the popup of a combo box is no exit.
    auto* focus = static_cast<QFocusEvent*>(AEvent);
    if (focus->reason() != Qt::PopupFocusReason) {
      QWidget* now = QApplication::focusWidget();
      // A focus that has only moved between the box and its own children is no exit either.
      if (!(now && (now == editor || editor->isAncestorOf(now)))) ApplyCellEdit();
    }
  }
  return QTableView::eventFilter(AWatched, AEvent);
}

// The editor is laid over its cell once, on opening, and does not follow the cell afterwards, so
// each scroll calls EndCellEdit once the base class has moved the view.
void TFileListView::scrollContentsBy(int ADX, int ADY) {
  QTableView::scrollContentsBy(ADX, ADY);
  EndCellEdit();
}
