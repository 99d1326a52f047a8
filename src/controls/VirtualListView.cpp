/*
 * Connects a Qt table view to a list core that holds the entries, columns and cell rules. The
 * model and the delegate ask the view for each cell, and the View... methods carry changes of row
 * count, header and images from the core to the widget. In-place editing runs through
 * BeginEditCell, CommitEdit and EndEdit, which share FEditing, the two editor pointers and
 * FEditCellInfo. CommitEdit stores without closing and EndEdit closes without storing, so an edit
 * that is to be kept needs both, in that order.
 */
#include "VirtualListView.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ZelControlHelpers.h"
#include "ZelLocaleFormats.h"

// ---------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------

TVirtualListViewModel::TVirtualListViewModel(TVirtualListView* AView) : TOwnerDataTableModel(AView), FView(AView) {}

QVariant TVirtualListViewModel::data(const QModelIndex& AIndex, int ARole) const {
    if (!AIndex.isValid()) return {};
    // A row of the list is not an index into the store; the core translates it, and a negative
    // result leaves the cell empty.
    const int32_t s = FView->StoreIndexOfListItem(AIndex.row());
    if (s < 0) return {};
    const int col = AIndex.column();
    switch (ARole) {
        case Qt::DisplayRole: return QString::fromStdString(FView->ShownCellText(s, col));
        case Qt::DecorationRole: {
            // Only the first column carries an image. Checkboxes take precedence over icons, with
            // image 1 for checked and 0 for unchecked; an index outside the image list shows
            // nothing.
            if (col != 0) return {};
            const auto& images = FView->CheckImages();
            int32_t image = -1;
            if (FView->Checkboxes()) image = FView->ItemStore[s].Checked ? 1 : 0;
            else if (FView->ShowIcons()) image = FView->ItemStore[s].ImageIndex;
            if (image >= 0 && static_cast<size_t>(image) < images.size()) return images[image];
            return {};
        }
        case Qt::TextAlignmentRole:
            // The view can be asked for a column the header no longer has, so the index is tested
            // before the lookup.
            if (col < FView->HeaderColumnCount())
                return QVariant::fromValue(AlignmentToQt(FView->HeaderColumns()[col].Alignment));
            return {};
        default: return {};
    }
}

QVariant TVirtualListViewModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= FView->HeaderColumnCount()) return {};
    if (ARole == Qt::DisplayRole) return QString::fromStdString(FView->HeaderColumns()[ASection].Caption);
    if (ARole == Qt::TextAlignmentRole)
        return QVariant::fromValue(AlignmentToQt(FView->HeaderColumns()[ASection].Alignment));
    return {};
}

Qt::ItemFlags TVirtualListViewModel::flags(const QModelIndex& AIndex) const {
    if (!AIndex.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Without this flag Qt starts no drag from the row.
    if (FView->AllowItemRearranging()) f |= Qt::ItemIsDragEnabled;
    return f;
}

// ---------------------------------------------------------------------------
// Delegate
// ---------------------------------------------------------------------------

TVirtualListViewDelegate::TVirtualListViewDelegate(TVirtualListView* AView)
    : QStyledItemDelegate(AView), FView(AView) {}

// With DefaultDraw the stock painting is used and neither cell styles nor the highlight fill
// apply. Otherwise the option is filled from the model, adjusted by the core's style for the cell
// and handed to the widget style.
void TVirtualListViewDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                     const QModelIndex& AIndex) const {
    if (FView->DefaultDraw) {
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
        return;
    }
    QStyleOptionViewItem opt(AOption);
    initStyleOption(&opt, AIndex);
    TFontStyles style;
    TGraphicsColor color = clBlack;
    if (FView->CellStyleOfRow(AIndex.row(), AIndex.column(), style, color)) {
        // A font or palette is only touched when it changes: each change costs a lookup.
        if (style.Bold || style.Italic || style.Underline || style.StrikeOut) {
            opt.font.setBold(style.Bold);
            opt.font.setItalic(style.Italic);
            opt.font.setUnderline(style.Underline);
            opt.font.setStrikeOut(style.StrikeOut);
        }
        const QColor text = GraphicsColorToQColor(color, opt.palette, opt.palette.color(QPalette::Text));
        if (text != opt.palette.color(QPalette::Text)) {
            opt.palette.setColor(QPalette::Text, text);
            opt.palette.setColor(QPalette::WindowText, text);
        }
    }
    // Empty cells of a selected row are filled with the highlight colour while focused (the
    // style paints the selection, so the colour goes into the highlight role it uses).
    if (AIndex.column() > 0 && (opt.state & QStyle::State_Selected) && FView->hasFocus() && opt.text.isEmpty()) {
        const QColor fill =
            GraphicsColorToQColor(FView->ColorHighlight, opt.palette, opt.palette.color(QPalette::Highlight));
        // Both colour groups are set because the style chooses between them by the state of the
        // window.
        opt.palette.setColor(QPalette::Active, QPalette::Highlight, fill);
        opt.palette.setColor(QPalette::Inactive, QPalette::Highlight, fill);
        APainter->fillRect(opt.rect, fill);
    }
    const QWidget* widget = opt.widget;
    QStyle* s = widget ? widget->style() : QApplication::style();
    // Drawn through the style directly, since the base paint would fill the option from the model
    // a second time.
    s->drawControl(QStyle::CE_ItemViewItem, &opt, APainter, widget);
}

// ---------------------------------------------------------------------------
// View
// ---------------------------------------------------------------------------

TVirtualListView::TVirtualListView(QWidget* AOwner)
    : QTableView(AOwner),
      FModel(new TVirtualListViewModel(this)),
      FDelegate(new TVirtualListViewDelegate(this)) {
    setModel(FModel);
    setItemDelegate(FDelegate);
    PrepareReportTableView(this);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Tab does not move between cells of the table; within an open editor it is handled by
    // EditorTab.
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setIconSize(QSize(16, 16));
    setDragEnabled(true);
    ShortDateFormat = LocaleShortDateFormat(locale());
    LongTimeFormat = LocaleLongTimeFormat(locale());
    // Qt's own item editors stay off, because BeginEditCell creates the editors itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling and resizing a column end an edit without storing.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { EndEdit(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { EndEdit(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { EndEdit(); });
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // Connected after setModel, which installs the selection model. Deselected rows are reported
    // first: moving from row 2 to row 5 reports 2 as off, then 5 as on.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& ASelected, const QItemSelection& ADeselected) {
                for (const QItemSelectionRange& r : ADeselected)
                    for (int row = r.top(); row <= r.bottom(); ++row) ListSelectItem(row, false);
                for (const QItemSelectionRange& r : ASelected)
                    for (int row = r.top(); row <= r.bottom(); ++row) ListSelectItem(row, true);
            });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int ASection) { ColumnClick(ASection); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int ASection, int, int ANewSize) {
        // Widths that ViewHeaderChanged sets come from the header columns and must not be written
        // back as if the user had dragged them.
        if (!FSettingWidths) SetHeaderColumnWidth(ASection, ANewSize);
    });
}

TVirtualListView::~TVirtualListView() {
    // The core goes before the table view's own parts: nothing may reach it from them.
    horizontalHeader()->disconnect(this);
    setModel(nullptr);
}

void TVirtualListView::SetAllowItemRearranging(bool AValue) {
    FAllowItemRearranging = AValue;
    setDragEnabled(AValue);
    setAcceptDrops(AValue);
}

void TVirtualListView::ListDragDrop(QObject* ASource, int AX, int AY) {
    if (!ListDragOver(ASource)) return;
    const QModelIndex at = indexAt(QPoint(AX, AY));
    // A drop outside the rows is passed on as -1.
    RearrangeSelectedRows(at.isValid() ? at.row() : -1);
}

void TVirtualListView::GetCellInfoAt(int AX, int AY, TVirtualListViewCellInfo& AInfo) const {
    // Reset first, so that a point outside the cells does not leave the caller with an earlier
    // cell.
    InitCellInfo(AInfo);
    const QModelIndex at = indexAt(QPoint(AX, AY));
    if (!at.isValid()) return;
    CellInfoOfRow(at.row(), at.column(), AInfo);
}

void TVirtualListView::GetCellRect(int32_t ARow, int32_t AVisibleColumn, QRect& ARect, bool AScroll) {
    // Scrolling comes first because the rectangle is in viewport coordinates, which shift with the
    // scroll bar.
    if (AScroll) ScrollToColumn(AVisibleColumn);
    ARect = visualRect(FModel->index(ARow, AVisibleColumn));
}

void TVirtualListView::ScrollToColumn(int32_t AVisibleColumn) {
    const int n = FModel->columnCount();
    if (AVisibleColumn < 0 || AVisibleColumn >= n) return;
    QScrollBar* bar = horizontalScrollBar();
    // The first and last column go to the very ends of the scroll range, whatever their widths.
    if (AVisibleColumn == 0) {
        bar->setValue(bar->minimum());
        return;
    }
    if (AVisibleColumn == n - 1) {
        bar->setValue(bar->maximum());
        return;
    }
    const int p = std::max(0, bar->value());
    const int l = horizontalHeader()->sectionPosition(AVisibleColumn);
    const int w = horizontalHeader()->sectionSize(AVisibleColumn);
    const int wv = viewport()->width();
    // Section positions count from the start of the content, so p is the left visible edge. With p
    // 0, a viewport of 450 and a column at 400 with width 100, the bar goes to 100: the column
    // then ends at 400 and leaves 50 free at its right. A column that starts left of the visible
    // part, say at 200 with p 300, moves the bar to 200.
    if (wv + p < l + w) bar->setValue(p + l + w - wv - p + 50);
    else if (p >= l) bar->setValue(p + (l - p));
}

// Opens an editor over the cell, unless PrepareCellEdit refuses; that call also supplies the
// starting text. An edit that is still open has to be ended before, since the editor pointers are
// overwritten here.
void TVirtualListView::BeginEditCell(const TVirtualListViewCellInfo& AInfo) {
    std::string text;
    if (!PrepareCellEdit(AInfo, text)) return;
    // An index outside the column infos gives no column: the editor then keeps its default
    // alignment or an empty choice.
    const TVirtualListViewColumnInfo* col = AInfo.ColumnInfoIndex >= 0 && size_t(AInfo.ColumnInfoIndex) < ColumnInfos().size()
                                                ? &ColumnInfos()[size_t(AInfo.ColumnInfoIndex)]
                                                : nullptr;
    QWidget* editor;
    // Plain text gets a line edit; the other edit types get a combo box, which accepts typing only
    // for vlvEditDropDown.
    if (AInfo.EditType == vlvEditText) {
        FEditorEdit = new QLineEdit(viewport());
        FEditorEdit->setText(QString::fromStdString(text));
        if (col) FEditorEdit->setAlignment(col->Alignment == taRightJustify ? Qt::AlignRight
                                           : col->Alignment == taCenter ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft);
        editor = FEditorEdit;
    } else {
        FEditorCombo = new QComboBox(viewport());
        FEditorCombo->setEditable(AInfo.EditType == vlvEditDropDown);
        FEditorCombo->setMaxVisibleItems(16);
        if (col) {
            // Text columns show the captions of their option keys.
            if (AInfo.ColumnType == vlvColCustomStr && !col->OptionMap.Items.empty())
                for (const auto& pair : col->OptionMap.Items) FEditorCombo->addItem(QString::fromStdString(pair.Value));
            else
                for (const auto& o : col->Options) FEditorCombo->addItem(QString::fromStdString(o));
        }
        const QString t = QString::fromStdString(text);
        // In a fixed list a text that is not among the choices gives index -1, so no entry is
        // shown as selected.
        if (FEditorCombo->isEditable()) FEditorCombo->setEditText(t);
        else FEditorCombo->setCurrentIndex(FEditorCombo->findText(t));
        // In an editable combo box the inner line edit receives the focus and the keys, so the
        // box's own filter would miss them.
        if (FEditorCombo->lineEdit()) FEditorCombo->lineEdit()->installEventFilter(this);
        editor = FEditorCombo;
    }
    editor->installEventFilter(this);
    QRect r;
    GetCellRect(AInfo.Row, AInfo.VisibleColumn, r, true);
    editor->setGeometry(r);
    FEditCellInfo = AInfo;
    // Set only after GetCellRect: its scrolling makes the scroll bar call EndEdit, which would
    // throw the new editor away if FEditing were already true.
    FEditing = true;
    editor->show();
    editor->setFocus();
}

// Stores the editor's text and leaves the editor open. It also runs when the focus leaves the
// editor, so one edit can be stored more than once.
void TVirtualListView::CommitEdit() {
    if (!FEditing) return;
    std::string text = MissingText;
    if (FEditCellInfo.EditType == vlvEditText && FEditorEdit) text = FEditorEdit->text().toStdString();
    else if (FEditCellInfo.EditType != vlvEditText && FEditorCombo) text = FEditorCombo->currentText().toStdString();
    CommitCellEdit(FEditCellInfo, text);
    // The editor compares against what the cell holds now.
    std::string now;
    GetCellText(FEditCellInfo.ItemIndex, FEditCellInfo.VisibleColumn, now);
    FEditCellInfo.Text = now;
}

// Closes the editor and drops whatever was not committed. Calls without an open edit do nothing,
// which lets scrolling, resizing and mouse handlers call it freely.
void TVirtualListView::EndEdit() {
    if (!FEditing) return;
    QWidget* editor = FEditorEdit ? static_cast<QWidget*>(FEditorEdit) : static_cast<QWidget*>(FEditorCombo);
    // The state is cleared before the widget is touched, so that events raised by hiding it or
    // moving the focus find no open edit.
    FEditing = false;
    FEditorEdit = nullptr;
    FEditorCombo = nullptr;
    InitCellInfo(FEditCellInfo);
    if (editor) {
        editor->removeEventFilter(this);
        if (auto* c = qobject_cast<QComboBox*>(editor); c && c->lineEdit()) c->lineEdit()->removeEventFilter(this);
        // Read before hide(), which takes the focus away from the editor.
        const bool hadFocus = editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget());
        editor->hide();
        // The call can come from the editor's own key event, for example Esc, so the widget must
        // outlive the current event.
        editor->deleteLater();
        if (hadFocus) setFocus();
    }
    viewport()->update();
}

// Enter stores the text and continues in the cell below; without one the edit just ends.
void TVirtualListView::EditorEnter() {
    TVirtualListViewCellInfo below;
    // Fetched before EndEdit, which resets FEditCellInfo.
    GetCellInfoBelow(FEditCellInfo, below);
    CommitEdit();
    EndEdit();
    if (below.Row < 0) return;
    // Brings one row more than needed into view: from row 3 the edit goes to row 4 and row 5 is
    // scrolled to. On the last row the edited row itself is used. This happens before
    // BeginEditCell because scrolling ends an edit.
    const int32_t show = below.Row + 1 < RowCount() ? below.Row + 1 : below.Row;
    scrollTo(FModel->index(show, below.VisibleColumn));
    BeginEditCell(below);
}

void TVirtualListView::EditorTab(bool ABackward) {
    auto step = [this, ABackward](const TVirtualListViewCellInfo& AFrom, TVirtualListViewCellInfo& ATo) {
        if (ABackward) GetCellInfoLeft(AFrom, ATo);
        else GetCellInfoRight(AFrom, ATo);
    };
    TVirtualListViewCellInfo cur = FEditCellInfo, next;
    // Walks past cells that cannot be edited, starting from the open cell. Like the search in
    // EditorEnter it must run before EndEdit resets FEditCellInfo.
    for (step(cur, next); next.Row >= 0 && next.EditType == vlvEditNone; step(cur, next)) cur = next;
    const int32_t row = FEditCellInfo.Row;
    CommitEdit();
    EndEdit();
    // With no editable cell left in this direction, the search goes on from the first cell of the
    // next row or, backwards, the last cell of the previous one.
    if (next.Row < 0) {
        if (!ABackward && row + 1 < RowCount()) GetFirstCellInfoOfRow(row + 1, next);
        else if (ABackward && row > 0) GetLastCellInfoOfRow(row - 1, next);
        // Only that one neighbouring row is searched; if it has no editable cell, or there is no
        // such row, editing stops.
        while (next.Row >= 0 && next.EditType == vlvEditNone) {
            cur = next;
            step(cur, next);
        }
    }
    if (next.Row >= 0) BeginEditCell(next);
}

// Watches the editor, and the inner line edit of a combo box, while an edit is open. Keys handled
// here return true so that neither the editor nor the table acts on them as well.
bool TVirtualListView::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (FEditing) {
        // Opening the drop-down list of a combo box also takes the focus, but does not count as
        // leaving the editor.
        if (AEvent->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(AEvent)->reason() != Qt::PopupFocusReason) {
            QWidget* now = QApplication::focusWidget();
            const QWidget* editor = FEditorEdit ? static_cast<QWidget*>(FEditorEdit) : FEditorCombo;
            // A focus change between a combo box and its inner line edit stays within the editor.
            // Any other one stores the text but leaves the editor in place until EndEdit.
            if (!editor || !(now == editor || editor->isAncestorOf(now))) CommitEdit();
        } else if (AEvent->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(AEvent);
            switch (k->key()) {
                case Qt::Key_Escape: EndEdit(); return true;
                case Qt::Key_Return:
                case Qt::Key_Enter: EditorEnter(); return true;
                case Qt::Key_Tab: EditorTab(k->modifiers() & Qt::ShiftModifier); return true;
                // Shift+Tab usually arrives as a key of its own, not as Tab with a modifier.
                case Qt::Key_Backtab: EditorTab(true); return true;
                default: break;
            }
        }
    }
    return QTableView::eventFilter(AWatched, AEvent);
}

void TVirtualListView::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    // Qt's own handling may run a press (which ends an edit): it goes first here.
    QTableView::mouseDoubleClickEvent(AEvent);
    EndEdit();
    const QPoint p = AEvent->position().toPoint();
    TVirtualListViewCellInfo info;
    GetCellInfoAt(p.x(), p.y(), info);
    // A double click outside the cells or on a cell without an edit type opens nothing.
    if (info.Row >= 0 && info.EditType != vlvEditNone) BeginEditCell(info);
}

void TVirtualListView::mousePressEvent(QMouseEvent* AEvent) {
    QTableView::mousePressEvent(AEvent);
    EndEdit();
    const QPoint p = AEvent->position().toPoint();
    // A click toggles the check mark in the strip from x 0 to 17 of the viewport, or anywhere in
    // the row with CheckboxViaRow. A click outside the rows changes nothing.
    if (Checkboxes() && (p.x() <= 17 || CheckboxViaRow)) {
        const QModelIndex at = indexAt(p);
        if (at.isValid()) ToggleCheckOfRow(at.row());
    }
}

void TVirtualListView::dragEnterEvent(QDragEnterEvent* AEvent) {
    if (ListDragOver(AEvent->source()) && !FilterOn()) AEvent->acceptProposedAction();
    else AEvent->ignore();
}

void TVirtualListView::dragMoveEvent(QDragMoveEvent* AEvent) {
    if (ListDragOver(AEvent->source()) && !FilterOn()) {
        // The base class keeps autoscroll going but may refuse the event, so the acceptance
        // follows it.
        QTableView::dragMoveEvent(AEvent);
        AEvent->acceptProposedAction();
    } else {
        AEvent->ignore();
    }
}

void TVirtualListView::dropEvent(QDropEvent* AEvent) {
    // ListDragDrop does not ask for the filter itself, so a drop during filtering has to be
    // stopped here.
    if (!ListDragOver(AEvent->source()) || FilterOn()) {
        AEvent->ignore();
        return;
    }
    const QPoint p = AEvent->position().toPoint();
    ListDragDrop(AEvent->source(), p.x(), p.y());
    // The store is in its new order already: the view must not move or remove rows.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    // The base dropEvent is skipped, so autoscroll and the dragging state are ended by hand.
    stopAutoScroll();
    setState(NoState);
}

void TVirtualListView::SetMultiSelect(bool AValue) {
    setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TVirtualListView::IsRowSelected(int32_t ARow) const {
    return selectionModel() && selectionModel()->isRowSelected(ARow, QModelIndex());
}

// Fills one byte per row, 1 for selected. Ranges are clipped to RowCount(), so a selection that
// reaches beyond the rows cannot write past the mask.
void TVirtualListView::GetRowSelection(std::vector<uint8_t>& AMask) const {
    AMask.assign(static_cast<size_t>(RowCount()), 0);
    if (!selectionModel()) return;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = std::max(range.top(), 0); r <= range.bottom() && r < RowCount(); ++r) AMask[r] = 1;
}

// Counting through the mask counts a row once even if several selection ranges touch it.
int32_t TVirtualListView::SelectedRowCount() const {
    std::vector<uint8_t> mask;
    GetRowSelection(mask);
    return static_cast<int32_t>(std::count(mask.begin(), mask.end(), uint8_t(1)));
}

void TVirtualListView::SelectRow(int32_t ARow, bool ASelected) {
    // Tested against the model's count, because the index is created from the model.
    if (ARow < 0 || ARow >= FModel->rowCount()) return;
    // The Rows flag extends the change from the first column to the whole row.
    selectionModel()->select(FModel->index(ARow, 0), (ASelected ? QItemSelectionModel::Select
                                                                : QItemSelectionModel::Deselect) |
                                                         QItemSelectionModel::Rows);
}

void TVirtualListView::ClearSelection() {
    if (selectionModel()) selectionModel()->clearSelection();
}

void TVirtualListView::ViewRowCountChanged(int32_t /*AOldCount*/, int32_t ANewCount) { FModel->SetRowCount(ANewCount); }

void TVirtualListView::ViewRepaint() { viewport()->update(); }

void TVirtualListView::ViewHeaderChanged() {
    // The columns must exist before their sections can be given a width.
    FModel->SetColumnCount(HeaderColumnCount());
    FSettingWidths = true;
    // Each changed width emits sectionResized, which also ends an open edit; FSettingWidths holds
    // back only the handler that stores widths.
    for (int32_t h = 0; h < HeaderColumnCount(); ++h) horizontalHeader()->resizeSection(h, HeaderColumns()[h].Width);
    FSettingWidths = false;
    FModel->HeaderChanged();
    viewport()->update();
}

void TVirtualListView::ViewImagesChanged() {
    // The check box images are drawn once, when first needed, and dropped when checkboxes are
    // switched off.
    if (!Checkboxes()) FCheckImages.clear();
    else if (FCheckImages.empty()) FillCheckBoxImageList(FCheckImages);
    viewport()->update();
}

void TVirtualListView::keyPressEvent(QKeyEvent* AEvent) {
    // The keypad flag is ignored in the comparison. Ctrl+A, Ctrl+C and Ctrl+V end here even in
    // single selection or without a handler, so the table's own copying of the current cell does
    // not run.
    if ((AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        if (AEvent->key() == Qt::Key_A) {
            if (MultiSelect()) selectAll();
            return;
        }
        if (AEvent->key() == Qt::Key_C) {
            if (OnCopy) OnCopy(this);
            return;
        }
        if (AEvent->key() == Qt::Key_V) {
            if (OnPaste) OnPaste(this);
            return;
        }
    }
    // Unlike the Ctrl keys above, Del still goes on to the table afterwards.
    if (AEvent->key() == Qt::Key_Delete && AllowDelKey) DeleteSelectedItems();
    QTableView::keyPressEvent(AEvent);
}

void TVirtualListView::resizeEvent(QResizeEvent* AEvent) {
    QTableView::resizeEvent(AEvent);
    // Runs after the base class has processed the new size, so that automatic column widths follow
    // it.
    if (ColumnAutoSize()) UpdateColumns(false, true);
}
