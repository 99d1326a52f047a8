// A report-style list whose rows live in its own store (TVirtualListViewCore): a table
// view over a model that asks the core for every cell it shows. The header sections are
// the header columns; a row's number stands for the list item.
#pragma once

#include <vector>

#include <QImage>
#include <QStyledItemDelegate>
#include <QTableView>

#include "OwnerDataTableModel.h"
#include "VirtualListViewCore.h"

class TVirtualListView;
class QComboBox;
class QLineEdit;

// The rows and header columns of a TVirtualListView as Qt sees them (owner data).
class TVirtualListViewModel : public TOwnerDataTableModel {
    Q_OBJECT
public:
    explicit TVirtualListViewModel(TVirtualListView* AView);
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

private:
    TVirtualListView* FView;
};

// Paints a cell with its item's font style and colour, and fills the empty cells of a
// selected row while the list has the focus.
class TVirtualListViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TVirtualListViewDelegate(TVirtualListView* AView);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

private:
    TVirtualListView* FView;
};

class TVirtualListView : public QTableView, public TVirtualListViewCore {
    Q_OBJECT
public:
    explicit TVirtualListView(QWidget* AOwner = nullptr);
    ~TVirtualListView() override;

    bool AllowItemRearranging() const { return FAllowItemRearranging; }
    void SetAllowItemRearranging(bool AValue);
    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void SetMultiSelect(bool AValue);
    // The two check-box images (unchecked, checked) while Checkboxes is on.
    const std::vector<QImage>& CheckImages() const { return FCheckImages; }
    TVirtualListViewModel* ListModel() const { return FModel; }

    bool IsRowSelected(int32_t ARow) const override;
    void GetRowSelection(std::vector<uint8_t>& AMask) const override;
    int32_t SelectedRowCount() const override;
    void SelectRow(int32_t ARow, bool ASelected) override;
    void ClearSelection() override;
    int32_t ControlWidth() const override { return width(); }

    // ---- editing a cell in place
    bool Editing() const { return FEditing; }
    const TVirtualListViewCellInfo& EditCellInfo() const { return FEditCellInfo; }
    QLineEdit* EditorEdit() const { return FEditorEdit; }
    QComboBox* EditorCombo() const { return FEditorCombo; }
    // The cell under a point of the viewport.
    void GetCellInfoAt(int AX, int AY, TVirtualListViewCellInfo& AInfo) const;
    void BeginEditCell(const TVirtualListViewCellInfo& AInfo);
    // Stores the editor's text; the editor stays open.
    void CommitEdit();
    // Closes the editor without storing.
    void EndEdit();
    // The cell's rectangle in viewport pixels, after scrolling its column into view when asked.
    void GetCellRect(int32_t ARow, int32_t AVisibleColumn, QRect& ARect, bool AScroll);
    void ScrollToColumn(int32_t AVisibleColumn);

    // Accepts drags from the list itself while rearranging is allowed.
    bool ListDragOver(QObject* ASource) const { return FAllowItemRearranging && ASource == this; }
    // Moves the selected rows to the drop point (viewport pixels).
    void ListDragDrop(QObject* ASource, int AX, int AY);

protected:
    void ViewRowCountChanged(int32_t AOldCount, int32_t ANewCount) override;
    void ViewRepaint() override;
    void ViewHeaderChanged() override;
    void ViewImagesChanged() override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;

private:
    TVirtualListViewModel* FModel;
    TVirtualListViewDelegate* FDelegate;
    std::vector<QImage> FCheckImages;
    bool FAllowItemRearranging = true;
    bool FSettingWidths = false;
    void EditorEnter();
    void EditorTab(bool ABackward);
    bool FEditing = false;
    TVirtualListViewCellInfo FEditCellInfo;
    QLineEdit* FEditorEdit = nullptr;
    QComboBox* FEditorCombo = nullptr;
};
