// A list box whose entries live in the control's own store: a shown text, an integer ID, a
// text ID and an enabled flag. Del deletes the selected entries, drag and drop reorders them,
// and the owner reads and sets the order as a list of integer IDs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QListView>

#include "ZelBasic.h"
#include "ZelGraphicsTypes.h"

struct TVirtualListBoxItem {
    int32_t UserValue = 0;
    std::string StrID;
    int32_t IntID = 0;
    std::string Text;
    bool Enabled = true;
};
using TVirtualListBoxItems = std::vector<TVirtualListBoxItem>;

class TVirtualListBox;
using TVirtualListBoxDeleteItemProc = std::function<void(TVirtualListBox* Sender, int32_t AItemIndex, int32_t AIntID,
                                                         const std::string& AStrID, bool& ACanDelete)>;
using TVirtualListBoxRearrangingInitProc =
    std::function<void(TVirtualListBox* Sender, TIntArray& ANewOrder, bool& ACanRearrange)>;

// The rows of the list: one per stored entry; the delegate draws them from the store.
class TVirtualListBoxModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TVirtualListBoxModel(TVirtualListBox* AOwner) : QAbstractListModel(nullptr), FOwner(AOwner) {}
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    // Brings the row count to the store's count.
    void SetRowCount(int Count);

private:
    TVirtualListBox* FOwner;
    int FRows = 0;
};

class TVirtualListBox : public QListView {
    Q_OBJECT
public:
    explicit TVirtualListBox(QWidget* Parent = nullptr);
    ~TVirtualListBox() override;

    TVirtualListBoxItems ItemStore;

    int32_t AddItem(const std::string& AText, int32_t AIntID, const std::string& AStrID, bool AEnabled,
                    int32_t AUserValue);
    void DeleteSelectedItems();
    void ClearItems();
    void RefreshItemCount();
    int32_t IndexOfIntID(int32_t AIntID) const;
    void GetItemOrder(TIntArray& AOrder) const;
    bool SetItemOrder(TIntArray& AIDs);
    // AOrder must hold every entry index exactly once; anything else returns false and
    // changes nothing.
    bool ApplyItemOrder(const TIntArray& AOrder);
    bool ListDragOver(QObject* Source) const;
    void ListDragDrop(QObject* Source, int X, int Y);

    bool AllowDelKey = true;
    bool AllowItemRearranging() const { return FAllowItemRearranging; }
    void SetAllowItemRearranging(bool Value);
    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void SetMultiSelect(bool Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    int ItemIndex() const;
    void SetItemIndex(int Value);
    bool Selected(int Row) const;
    void SetSelected(int Row, bool Value);
    bool RightToLeft() const { return layoutDirection() == Qt::RightToLeft; }
    void SetRightToLeft(bool Value) { setLayoutDirection(Value ? Qt::RightToLeft : Qt::LeftToRight); }
    int RowHeight() const;

    TGraphicsColor ColorHighlight = clHighlight;
    TGraphicsColor ColorFontHighlightEnabled = clHighlightText;
    TGraphicsColor ColorFontHighlightDisabled = clHighlightText;
    TGraphicsColor ColorFontEnabled = clBlack;
    TGraphicsColor ColorFontDisabled = 0x808080;

    std::function<void(QObject* Sender)> OnDeletionDone;
    TVirtualListBoxDeleteItemProc OnDeleteItem;
    TVirtualListBoxRearrangingInitProc OnRearrangingInit;
    std::function<void(QObject* Sender)> OnRearrangingDone;

    // Preferred height: a row height for every entry and one more.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* E) override;
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dragMoveEvent(QDragMoveEvent* E) override;
    void dropEvent(QDropEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    TVirtualListBoxModel* FModel;
    bool FAllowItemRearranging = true;
    int FItemHeight = 0;
};
