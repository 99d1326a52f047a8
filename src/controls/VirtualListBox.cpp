/*
 * Shows a list whose rows are drawn straight from ItemStore: the model supplies row count, flags
 * and accessible text, and the delegate looks up the entry at the row's index. Whoever changes the
 * size of the store must call RefreshItemCount afterwards, which brings the model's count in line
 * and repaints. Reordering keeps the count; an order given as IDs and a drop both end in
 * ApplyItemOrder, which checks the whole order before it moves an entry.
 */
#include "VirtualListBox.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <unordered_map>

namespace {

class TVirtualListBoxDelegate : public QStyledItemDelegate {
public:
    explicit TVirtualListBoxDelegate(TVirtualListBox* AOwner) : QStyledItemDelegate(AOwner), FOwner(AOwner) {}

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        const QRect r = Option.rect;
        const QPalette& pal = FOwner->palette();
        const bool selected = Option.state & QStyle::State_Selected;
        P->save();
        P->fillRect(r, selected ? GraphicsColorToQColor(FOwner->ColorHighlight, pal, pal.color(QPalette::Highlight))
                                : pal.color(QPalette::Base));
        const int i = Index.row();
        // ItemStore can shrink before RefreshItemCount tells the model, so a row without an entry
        // gets its background only.
        if (i >= 0 && size_t(i) < FOwner->ItemStore.size()) {
            const TVirtualListBoxItem& it = FOwner->ItemStore[size_t(i)];
            const QString text = QString::fromStdString(it.Text);
            const QFontMetrics fm(Option.font);
            // In a row 20 high with a font 14 high, the side margin is 5 and the text starts 3
            // below the top. QRect::right() is one less than the true right edge, hence the 1
            // added for right-to-left.
            const int h = r.height(), pad = h / 4;
            const int y = r.top() + (h - fm.height()) / 2;
            const int x = FOwner->RightToLeft() ? r.right() + 1 - fm.horizontalAdvance(text) - pad : r.left() + pad;
            TGraphicsColor c = it.Enabled ? FOwner->ColorFontEnabled : FOwner->ColorFontDisabled;
            if (selected) c = it.Enabled ? FOwner->ColorFontHighlightEnabled : FOwner->ColorFontHighlightDisabled;
            P->setFont(Option.font);
            P->setPen(GraphicsColorToQColor(c, pal, pal.color(QPalette::Text)));
            // drawText takes the baseline at a point, not the top of the text, so the ascent is
            // added.
            P->drawText(QPoint(x, y + fm.ascent()), text);
        }
        P->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The width of 1 keeps long texts from asking for horizontal scrolling. The height is the
        // same for each row, as the uniform item sizes of the view require.
        return {1, FOwner->RowHeight()};
    }

private:
    TVirtualListBox* FOwner;
};

}  // namespace

int TVirtualListBoxModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : FRows; }

QVariant TVirtualListBoxModel::data(const QModelIndex& Index, int Role) const {
    if (Role == Qt::AccessibleTextRole && Index.row() < int(FOwner->ItemStore.size()))
        return QString::fromStdString(FOwner->ItemStore[size_t(Index.row())].Text);
    return {};
}

Qt::ItemFlags TVirtualListBoxModel::flags(const QModelIndex& Index) const {
    // The invalid index stands for the area outside the rows; it takes drops so that entries can
    // be dragged to the end.
    if (!Index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

void TVirtualListBoxModel::SetRowCount(int Count) {
    if (Count == FRows) return;
    // A longer list is emptied first, then rows are added up to the count.
    if (FRows > Count) {
        beginRemoveRows(QModelIndex(), 0, FRows - 1);
        FRows = 0;
        endRemoveRows();
    }
    // From 3 to 5, rows 3 and 4 are added and the selection stays. From 5 to 3, the rows were
    // removed above and rows 0 to 2 are new, so selection and current row are gone.
    if (Count > FRows) {
        beginInsertRows(QModelIndex(), FRows, Count - 1);
        FRows = Count;
        endInsertRows();
    }
}

TVirtualListBox::TVirtualListBox(QWidget* Parent) : QListView(Parent), FModel(new TVirtualListBoxModel(this)) {
    // setModel does not take ownership; as a child the model is deleted with the list.
    FModel->setParent(this);
    setModel(FModel);
    setItemDelegate(new TVirtualListBoxDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    SetAllowItemRearranging(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
}

TVirtualListBox::~TVirtualListBox() = default;

int TVirtualListBox::RowHeight() const {
    // A height of zero or less means the height of the current font.
    return FItemHeight > 0 ? FItemHeight : QFontMetrics(font()).height();
}

void TVirtualListBox::SetItemHeight(int Value) {
    FItemHeight = Value;
    // The view keeps its row geometry until a new layout asks the delegate for the size again.
    doItemsLayout();
    updateGeometry();
}

void TVirtualListBox::SetAllowItemRearranging(bool Value) {
    FAllowItemRearranging = Value;
    setDragEnabled(Value);
    setAcceptDrops(Value);
}

void TVirtualListBox::SetMultiSelect(bool Value) {
    setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int TVirtualListBox::ItemIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void TVirtualListBox::SetItemIndex(int Value) {
    // A negative row, or one past the end, gives an invalid index and so leaves no current entry.
    setCurrentIndex(Value >= 0 ? FModel->index(Value) : QModelIndex());
}

bool TVirtualListBox::Selected(int Row) const { return selectionModel()->isRowSelected(Row, QModelIndex()); }

void TVirtualListBox::SetSelected(int Row, bool Value) {
    selectionModel()->select(FModel->index(Row), Value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int32_t TVirtualListBox::AddItem(const std::string& AText, int32_t AIntID, const std::string& AStrID, bool AEnabled,
                                 int32_t AUserValue) {
    // The braces follow the field order of TVirtualListBoxItem, not the parameter order; the two
    // integers and the two strings could be swapped without a compile error.
    ItemStore.push_back({AUserValue, AStrID, AIntID, AText, AEnabled});
    RefreshItemCount();
    return int32_t(ItemStore.size()) - 1;
}

void TVirtualListBox::RefreshItemCount() {
    FModel->SetRowCount(int(ItemStore.size()));
    viewport()->update();
    updateGeometry();
}

void TVirtualListBox::ClearItems() {
    ItemStore.clear();
    RefreshItemCount();
    if (OnDeletionDone) OnDeletionDone(this);
}

void TVirtualListBox::DeleteSelectedItems() {
    const int n = int(ItemStore.size());
    int selected = 0;
    for (int i = 0; i < n; ++i) selected += Selected(i);
    if (selected == 0) return;
    // Without a handler that may refuse single entries, a full selection needs no entry-by-entry
    // pass.
    if (!OnDeleteItem && selected == n) {
        ClearItems();
        return;
    }
    size_t kept = 0;
    for (int i = 0; i < n; ++i) {
        bool del = Selected(i);
        if (del && OnDeleteItem) {
            bool canDelete = true;
            // The handler must not add or remove entries: the loop relies on the count taken at
            // the start and on rows that still match the selection.
            OnDeleteItem(this, i, ItemStore[size_t(i)].IntID, ItemStore[size_t(i)].StrID, canDelete);
            del = canDelete;
        }
        if (!del) {
            // Kept entries close up in place. Of A, B, C, D with B and C deleted, D moves from
            // index 3 to 1 and the store is then cut to 2. The test avoids moving an entry onto
            // itself.
            if (kept != size_t(i)) ItemStore[kept] = std::move(ItemStore[size_t(i)]);
            ++kept;
        }
    }
    // When the handler refuses every entry the row count stays the same and would not reset the
    // selection, so it is cleared here; OnDeletionDone runs in that case too.
    selectionModel()->clearSelection();
    ItemStore.resize(kept);
    RefreshItemCount();
    if (OnDeletionDone) OnDeletionDone(this);
}

int32_t TVirtualListBox::IndexOfIntID(int32_t AIntID) const {
    for (size_t i = 0; i < ItemStore.size(); ++i)
        if (ItemStore[i].IntID == AIntID) return int32_t(i);
    return -1;
}

void TVirtualListBox::GetItemOrder(TIntArray& AOrder) const {
    AOrder.clear();
    AOrder.reserve(ItemStore.size());
    for (const auto& it : ItemStore) AOrder.push_back(it.IntID);
}

// Turns IDs into store indexes for ApplyItemOrder. The caller's list is completed in place: with
// entries 1, 2, 3, the list 3, 1 becomes 3, 1, 2 and gives the indexes 2, 0, 1. The list can stay
// changed even if the result is false.
bool TVirtualListBox::SetItemOrder(TIntArray& AIDs) {
    // The first entry of every ID.
    std::unordered_map<int32_t, size_t> first;
    first.reserve(ItemStore.size());
    // Runs backwards so that the lowest index of a repeated ID is written last and stays.
    for (size_t i = ItemStore.size(); i-- > 0;) first[ItemStore[i].IntID] = i;
    // Unknown IDs are removed only from a list longer than the store; in a shorter or equally long
    // one they make the call fail. Erasing from the end keeps the remaining positions valid.
    if (AIDs.size() > ItemStore.size()) {
        for (size_t k = AIDs.size(); k-- > 0;)
            if (!first.count(AIDs[k])) AIDs.erase(AIDs.begin() + std::ptrdiff_t(k));
    }
    if (AIDs.size() < ItemStore.size()) {
        std::unordered_map<int32_t, bool> present;
        for (int32_t id : AIDs) present[id] = true;
        for (const auto& it : ItemStore)
            if (!present.count(it.IntID)) AIDs.push_back(it.IntID);
    }
    if (AIDs.size() != ItemStore.size()) return false;
    TIntArray order;
    order.reserve(AIDs.size());
    std::vector<char> reached(ItemStore.size(), 0);
    for (int32_t id : AIDs) {
        const auto f = first.find(id);
        // Each ID leads to a single entry, so a store in which two entries share an ID cannot be
        // ordered this way.
        if (f == first.end() || reached[f->second]) return false;
        reached[f->second] = 1;
        order.push_back(int32_t(f->second));
    }
    return ApplyItemOrder(order);
}

// AOrder[k] is the old index of the entry that moves to row k: 2, 0, 1 brings the third entry to
// the top. The model is not told, so selection and current row stay at their row numbers and do
// not follow the entries.
bool TVirtualListBox::ApplyItemOrder(const TIntArray& AOrder) {
    if (AOrder.size() != ItemStore.size()) return false;
    std::vector<char> seen(ItemStore.size(), 0);
    // The check is finished before the first move, because a moved entry could not be restored on
    // failure.
    for (int32_t k : AOrder) {
        if (k < 0 || size_t(k) >= ItemStore.size() || seen[size_t(k)]) return false;
        seen[size_t(k)] = 1;
    }
    TVirtualListBoxItems reordered;
    reordered.reserve(ItemStore.size());
    for (int32_t k : AOrder) reordered.push_back(std::move(ItemStore[size_t(k)]));
    ItemStore = std::move(reordered);
    viewport()->update();
    return true;
}

bool TVirtualListBox::ListDragOver(QObject* Source) const { return FAllowItemRearranging && Source == this; }

void TVirtualListBox::ListDragDrop(QObject* Source, int X, int Y) {
    if (!ListDragOver(Source)) return;
    const QModelIndex at = indexAt(QPoint(X, Y));
    const int t = at.isValid() ? at.row() : -1;
    TIntArray before, sel, after;
    // The selected entries go before the target row in their old sequence. With rows 1 and 3 of
    // five selected and a drop on row 2, the order is 0, 1, 3, 2, 4; a drop outside the rows puts
    // them last.
    for (int i = 0; i < int(ItemStore.size()); ++i) {
        if (Selected(i)) sel.push_back(i);
        else if (t == -1 || i < t) before.push_back(i);
        else after.push_back(i);
    }
    TIntArray order = std::move(before);
    order.insert(order.end(), sel.begin(), sel.end());
    order.insert(order.end(), after.begin(), after.end());
    bool canRearrange = true;
    // The handler may refuse the move or edit the order itself; ApplyItemOrder checks the result
    // again.
    if (OnRearrangingInit) OnRearrangingInit(this, order, canRearrange);
    if (canRearrange && ApplyItemOrder(order)) {
        // The moved entries stay selected at their new rows.
        selectionModel()->clearSelection();
        for (size_t k = 0; k < order.size(); ++k)
            for (int32_t s : sel)
                if (order[k] == s) SetSelected(int(k), true);
        if (OnRearrangingDone) OnRearrangingDone(this);
    }
}

QSize TVirtualListBox::sizeHint() const {
    QSize s = QListView::sizeHint();
    const int h = FItemHeight > 0 ? FItemHeight : QFontMetrics(font()).height();
    s.setHeight(h * (int(ItemStore.size()) + 1));
    return s;
}

void TVirtualListBox::keyPressEvent(QKeyEvent* E) {
    // The keypad flag is masked out so that it does not spoil the comparison with plain Ctrl.
    if (E->key() == Qt::Key_A && (E->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && MultiSelect()) {
        selectAll();
        return;
    }
    if (E->key() == Qt::Key_Delete && AllowDelKey) {
        DeleteSelectedItems();
        return;
    }
    QListView::keyPressEvent(E);
}

void TVirtualListBox::dragEnterEvent(QDragEnterEvent* E) {
    if (ListDragOver(E->source())) E->acceptProposedAction();
    else E->ignore();
}

void TVirtualListBox::dragMoveEvent(QDragMoveEvent* E) {
    if (ListDragOver(E->source())) {
        // The base class handles autoscroll and the drop indicator but may refuse the event, so it
        // is accepted afterwards.
        QListView::dragMoveEvent(E);
        E->acceptProposedAction();
    } else {
        E->ignore();
    }
}

void TVirtualListBox::dropEvent(QDropEvent* E) {
    if (!ListDragOver(E->source())) {
        E->ignore();
        return;
    }
    const QPoint p = E->position().toPoint();
    ListDragDrop(E->source(), p.x(), p.y());
    // The store is already in its new order: the view must not remove the dragged rows.
    E->setDropAction(Qt::IgnoreAction);
    E->accept();
    // The base dropEvent is not called, so autoscroll and the dragging state are ended here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void TVirtualListBox::changeEvent(QEvent* E) {
    QListView::changeEvent(E);
    // The delegate chooses the side of the text by the layout direction.
    if (E->type() == QEvent::LayoutDirectionChange) viewport()->update();
}
