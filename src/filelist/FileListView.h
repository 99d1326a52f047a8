// The file list view: a report-style list of files and folders. Everything it shows lives in
// its core (TFileListViewCore): the table view tells the model the core's row count and asks
// the core for each cell, icon and check state it paints (owner data), so a screen of rows
// costs only those rows whatever the list's length.
#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QTableView>

#include "FileListViewCore.h"
#include "OwnerDataTableModel.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class TFileListView;
class TSysIconsImageList;

// The rows and columns of a TFileListView as Qt sees them.
class TFileListViewModel : public TOwnerDataTableModel {
  Q_OBJECT
 public:
  explicit TFileListViewModel(TFileListView* AView);
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

 private:
  TFileListView* FView;
};

class TFileListView : public QTableView, public TFileListViewCore {
  Q_OBJECT
 public:
  explicit TFileListView(QWidget* AOwner = nullptr);
  ~TFileListView() override;

  TFileListViewModel* ListModel() const { return FModel; }
  TSysIconsImageList& IconList() const { return *FIconList; }
  bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
  void SetMultiSelect(bool AValue);

 protected:
  void ViewRowCountChanged(int32_t ACount) override;
  void ViewRepaint() override;
  void ViewColumnsChanged() override;
  int32_t ViewWidth() const override { return width(); }
  void resizeEvent(QResizeEvent* AEvent) override;

  // ==== in-place editing, selection and rearranging, popup menu and commands ====
 public:
  // The open editor (at most one of the two exists).
  QLineEdit* CellEdit() const;
  QComboBox* CellComboBox() const;
  void GetCellRect(int32_t Row, int32_t Column, bool ScrollIntoView, QRect& Rect);
  // The drag events of the list; Source is the widget the drag started from.
  void ListViewDragOver(QObject* Source, int32_t X, int32_t Y, bool& Accept);
  void ListViewDragDrop(QObject* Source, int32_t X, int32_t Y);
  // The standard popup menu (null while ShowStandardPopUpMenu is off).
  QMenu* PopupMenu() const;
  void BuildPopupMenu();
  void PopupMenuPopup();
  void UpdatePopupMenuCaptions();
  void PopupMenuClick(QAction* Sender);
  void StatusSubmenuClick(QAction* Sender);
  void OtherStatusSubmenuClick(QAction* Sender);
  void SetShowStandardPopUpMenu(bool Value);
  void SetShowFileIcons(bool Value);
  void SetCheckboxes(bool Value);
  void SetAllowItemRearranging(bool Value);
  // The unchecked and checked box images while Checkboxes is set.
  const std::vector<QImage>& StateImages() const { return FStateImages; }
  void AddFilesDialog();
  void SearchFolderDialog();
  void ImportFileListDialog();
  void ExportFileListDialog();

 protected:
  int32_t ViewRowAt(int32_t Y) const override;
  int32_t ViewHScrollPos() const override;
  void ViewScrollBy(int32_t DX) override;
  void ViewScrollToLeftEnd() override;
  void ViewScrollToRightEnd() override;
  void ViewScrollRowIntoView(int32_t Row) override;
  bool OpenCellEditor(const TFileListViewCellInfo& Cell, const std::string& StartText) override;
  bool CellEditorText(std::string& Text) const override;
  void CloseCellEditor() override;
  TIntArray ViewSelectedRows() const override;
  void ViewClearSelection() override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void scrollContentsBy(int ADX, int ADY) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void contextMenuEvent(QContextMenuEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  void ConnectEditingAndSelection();
  QString MenuCaption(int32_t Number) const;
  bool MenuItemVisible(int32_t Number, int32_t SelCount) const;
  QPointer<QLineEdit> FCellEdit;
  QPointer<QComboBox> FCellComboBox;
  QPointer<QMenu> FPopupMenu;
  std::vector<QImage> FStateImages;

 private:
  TFileListViewModel* FModel;
  std::unique_ptr<TSysIconsImageList> FIconList;
  bool FSettingWidths = false;
};

// A dialog filter of the form "Caption|*.a;*.b|..." as Qt's "Caption (*.a *.b);;...".
QString FileListViewDialogFilter(const std::string& Filter);
