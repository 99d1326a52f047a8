#include "VirtualListView.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ZelControlHelpers.h"
#include "ZelLocaleFormats.h"

namespace {

Qt::Alignment ToQtAlignment(TAlignment A) {
    switch (A) {
        case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
        case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------

TVirtualListViewModel::TVirtualListViewModel(TVirtualListView* AView) : QAbstractTableModel(AView), FView(AView) {}

int TVirtualListViewModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FRows; }

int TVirtualListViewModel::columnCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FColumns; }

QVariant TVirtualListViewModel::data(const QModelIndex& AIndex, int ARole) const {
    if (!AIndex.isValid()) return {};
    const int32_t s = FView->StoreIndexOfListItem(AIndex.row());
    if (s < 0) return {};
    const int col = AIndex.column();
    switch (ARole) {
        case Qt::DisplayRole: return QString::fromStdString(FView->ShownCellText(s, col));
        case Qt::DecorationRole: {
            if (col != 0) return {};
            const auto& images = FView->CheckImages();
            int32_t image = -1;
            if (FView->Checkboxes()) image = FView->ItemStore[s].Checked ? 1 : 0;
            else if (FView->ShowIcons()) image = FView->ItemStore[s].ImageIndex;
            if (image >= 0 && static_cast<size_t>(image) < images.size()) return images[image];
            return {};
        }
        case Qt::TextAlignmentRole:
            if (col < FView->HeaderColumnCount())
                return QVariant::fromValue(ToQtAlignment(FView->HeaderColumns()[col].Alignment));
            return {};
        default: return {};
    }
}

QVariant TVirtualListViewModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= FView->HeaderColumnCount()) return {};
    if (ARole == Qt::DisplayRole) return QString::fromStdString(FView->HeaderColumns()[ASection].Caption);
    if (ARole == Qt::TextAlignmentRole)
        return QVariant::fromValue(ToQtAlignment(FView->HeaderColumns()[ASection].Alignment));
    return {};
}

Qt::ItemFlags TVirtualListViewModel::flags(const QModelIndex& AIndex) const {
    if (!AIndex.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (FView->AllowItemRearranging()) f |= Qt::ItemIsDragEnabled;
    return f;
}

void TVirtualListViewModel::SetRowCount(int ACount) {
    if (ACount > FRows) {
        beginInsertRows(QModelIndex(), FRows, ACount - 1);
        FRows = ACount;
        endInsertRows();
    } else if (ACount < FRows) {
        beginRemoveRows(QModelIndex(), ACount, FRows - 1);
        FRows = ACount;
        endRemoveRows();
    }
}

void TVirtualListViewModel::SetColumnCount(int ACount) {
    if (ACount > FColumns) {
        beginInsertColumns(QModelIndex(), FColumns, ACount - 1);
        FColumns = ACount;
        endInsertColumns();
    } else if (ACount < FColumns) {
        beginRemoveColumns(QModelIndex(), ACount, FColumns - 1);
        FColumns = ACount;
        endRemoveColumns();
    }
}

void TVirtualListViewModel::HeaderChanged() {
    if (FColumns > 0) emit headerDataChanged(Qt::Horizontal, 0, FColumns - 1);
}

// ---------------------------------------------------------------------------
// Delegate
// ---------------------------------------------------------------------------

TVirtualListViewDelegate::TVirtualListViewDelegate(TVirtualListView* AView)
    : QStyledItemDelegate(AView), FView(AView) {}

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
        opt.palette.setColor(QPalette::Active, QPalette::Highlight, fill);
        opt.palette.setColor(QPalette::Inactive, QPalette::Highlight, fill);
        APainter->fillRect(opt.rect, fill);
    }
    const QWidget* widget = opt.widget;
    QStyle* s = widget ? widget->style() : QApplication::style();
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
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setIconSize(QSize(16, 16));
    setDragEnabled(true);
    ShortDateFormat = LocaleShortDateFormat(locale());
    LongTimeFormat = LocaleLongTimeFormat(locale());
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& ASelected, const QItemSelection& ADeselected) {
                for (const QItemSelectionRange& r : ADeselected)
                    for (int row = r.top(); row <= r.bottom(); ++row) ListSelectItem(row, false);
                for (const QItemSelectionRange& r : ASelected)
                    for (int row = r.top(); row <= r.bottom(); ++row) ListSelectItem(row, true);
            });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int ASection) { ColumnClick(ASection); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int ASection, int, int ANewSize) {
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
    RearrangeSelectedRows(at.isValid() ? at.row() : -1);
}

void TVirtualListView::mousePressEvent(QMouseEvent* AEvent) {
    QTableView::mousePressEvent(AEvent);
    const QPoint p = AEvent->position().toPoint();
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
        QTableView::dragMoveEvent(AEvent);
        AEvent->acceptProposedAction();
    } else {
        AEvent->ignore();
    }
}

void TVirtualListView::dropEvent(QDropEvent* AEvent) {
    if (!ListDragOver(AEvent->source()) || FilterOn()) {
        AEvent->ignore();
        return;
    }
    const QPoint p = AEvent->position().toPoint();
    ListDragDrop(AEvent->source(), p.x(), p.y());
    // The store is in its new order already: the view must not move or remove rows.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    stopAutoScroll();
    setState(NoState);
}

void TVirtualListView::SetMultiSelect(bool AValue) {
    setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TVirtualListView::IsRowSelected(int32_t ARow) const {
    return selectionModel() && selectionModel()->isRowSelected(ARow, QModelIndex());
}

void TVirtualListView::GetRowSelection(std::vector<uint8_t>& AMask) const {
    AMask.assign(static_cast<size_t>(RowCount()), 0);
    if (!selectionModel()) return;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = std::max(range.top(), 0); r <= range.bottom() && r < RowCount(); ++r) AMask[r] = 1;
}

int32_t TVirtualListView::SelectedRowCount() const {
    std::vector<uint8_t> mask;
    GetRowSelection(mask);
    return static_cast<int32_t>(std::count(mask.begin(), mask.end(), uint8_t(1)));
}

void TVirtualListView::SelectRow(int32_t ARow, bool ASelected) {
    if (ARow < 0 || ARow >= FModel->rowCount()) return;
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
    FModel->SetColumnCount(HeaderColumnCount());
    FSettingWidths = true;
    for (int32_t h = 0; h < HeaderColumnCount(); ++h) horizontalHeader()->resizeSection(h, HeaderColumns()[h].Width);
    FSettingWidths = false;
    FModel->HeaderChanged();
    viewport()->update();
}

void TVirtualListView::ViewImagesChanged() {
    if (!Checkboxes()) FCheckImages.clear();
    else if (FCheckImages.empty()) FillCheckBoxImageList(FCheckImages);
    viewport()->update();
}

void TVirtualListView::keyPressEvent(QKeyEvent* AEvent) {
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
    if (AEvent->key() == Qt::Key_Delete && AllowDelKey) DeleteSelectedItems();
    QTableView::keyPressEvent(AEvent);
}

void TVirtualListView::resizeEvent(QResizeEvent* AEvent) {
    QTableView::resizeEvent(AEvent);
    if (ColumnAutoSize()) UpdateColumns(false, true);
}
