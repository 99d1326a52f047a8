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
#include "ZelSettingsObject.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QMimeData;
class TFileListView;
// The filter command's dialog (the filter options dialog); 1 for OK.
int32_t RunFileListViewFilterOptionsDialog(TFileListViewSender Sender, TFileListViewFilterDialogData& Data);
class TSysIconsImageList;

// The clipboard data of a file drop: "text/uri-list" and, for file managers,
// "x-special/gnome-copied-files" ("copy", or "cut" for drop effect 2, then the URIs).
QMimeData* FileListMimeData(const TStrArray& AFileNames, int32_t ADropEffect);
// Puts the names onto the clipboard as files.
void CopyFilesToClipboard(const TStrArray& AFileNames, int32_t ADropEffect);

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

class TFileListView : public QTableView, public TFileListViewCore, public TSettingsComponent {
  Q_OBJECT
 public:
  explicit TFileListView(QWidget* AOwner = nullptr);
  ~TFileListView() override;

  TFileListViewModel* ListModel() const { return FModel; }
  TSysIconsImageList& IconList() const { return *FIconList; }
  bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
  void SetMultiSelect(bool AValue);
  // The list as the settings object sees it (registered as kind 1): its own keys in the
  // registered section, the reset to defaults, the language pass and the columns command.
  TSettingsComponent& SettingsComponent() { return *this; }
  void ResetOwnSettings() override;
  void SaveOwnSettings(TConfigSaver& Doc, const std::string& Section, bool SaveNoDefaultValues,
                       bool SaveWindowSize) override;
  void LoadOwnSettings(TConfigSaver& Doc, const std::string& Section, bool LoadDefaultValueIfNoKey,
                       bool FirstLoad) override;

  bool IsRowSelected(int32_t ARow) const override;
  void SelectRow(int32_t ARow, bool ASelected) override;
  void ClearSelection() override;

  // Menu items and buttons that run the list's commands when clicked (not owned). Setting the
  // control already stored does nothing; null only clears the link.
  QAction* MenuItemExport() const { return FMenuItemExport; }
  void SetMenuItemExport(QAction* AItem);
  QAction* MenuItemImport() const { return FMenuItemImport; }
  void SetMenuItemImport(QAction* AItem);
  QAction* MenuItemAddFiles() const { return FMenuItemAddFiles; }
  void SetMenuItemAddFiles(QAction* AItem);
  QAction* MenuItemSearchFolder() const { return FMenuItemSearchFolder; }
  void SetMenuItemSearchFolder(QAction* AItem);
  QAction* MenuItemRemoveAll() const { return FMenuItemRemoveAll; }
  void SetMenuItemRemoveAll(QAction* AItem);
  QAction* MenuItemRemoveSelected() const { return FMenuItemRemoveSelected; }
  void SetMenuItemRemoveSelected(QAction* AItem);
  QAction* MenuItemRemoveNotSelected() const { return FMenuItemRemoveNotSelected; }
  void SetMenuItemRemoveNotSelected(QAction* AItem);
  QAbstractButton* ButtonAddFiles() const { return FButtonAddFiles; }
  void SetButtonAddFiles(QAbstractButton* AButton);
  QAbstractButton* ButtonSearchFolder() const { return FButtonSearchFolder; }
  void SetButtonSearchFolder(QAbstractButton* AButton);
  QAbstractButton* ButtonRemoveAll() const { return FButtonRemoveAll; }
  void SetButtonRemoveAll(QAbstractButton* AButton);
  QAbstractButton* ButtonFilter() const { return FButtonFilter; }
  void SetButtonFilter(QAbstractButton* AButton);

  // The commands the linked controls run. Export and Import ask for the file first; Add Files
  // and Search Folder are the popup menu's commands (nothing until the menu provides them).
  virtual void ExportFileListCommand() { ExportFileListDialog(); }
  virtual void ImportFileListCommand() { ImportFileListDialog(); }
  virtual void AddFilesCommand() { AddFilesDialog(); }
  virtual void SearchFolderCommand() { SearchFolderDialog(); }
  // The columns command (the settings window's columns button calls it too).
  void ShowColumnsDialog() override { TFileListViewCore::ShowColumnsDialog(); }
  // The statistics window of the list's entries.
  void ShowListProperties();
  // The batch command line: files and folders that did not all fit in the memory the
  // command may take say so as Add Files does.
  void AddBatchFilesAndFolders(const TStrArray& Files, const TStrArray& Folders,
                               const TKeyValueArrayObj& KeyValues) override;

 protected:
  void ViewRowCountChanged(int32_t ACount) override;
  void ViewRepaint() override;
  void ViewColumnsChanged() override;
  int32_t ViewWidth() const override { return width(); }
  void ViewBeginUpdate() override;
  void ViewEndUpdate() override;
  int32_t IconIndexOf(const std::string& AName, bool AIsFolder) override;
  std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override;
  bool AskYesNo(const std::string& ACaption, const std::string& AText, const std::string& AYes,
                const std::string& ANo) override;
  void ClipboardSetFiles(const TStrArray& ANames, int32_t ADropEffect) override;
  void ClipboardSetText(const std::string& AText) override;
  void ShowPathProperties(const std::string& APath) override;
  // While a folder search or an import runs (its window serves the events that bring
  // commands), a command that would change the list says why it does nothing.
  void ListBusy() override;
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
  // The message of a command stopped because its entries took the memory it may take: not
  // all files were added, Text with the number that were.
  void ShowOutOfMemory(TFileListViewStrIndex Text, int64_t Added);
  bool MenuItemVisible(int32_t Number, int32_t SelCount) const;
  QPointer<QLineEdit> FCellEdit;
  QPointer<QComboBox> FCellComboBox;
  QPointer<QMenu> FPopupMenu;
  std::vector<QImage> FStateImages;

 private:
  TFileListViewModel* FModel;
  std::unique_ptr<TSysIconsImageList> FIconList;
  bool FSettingWidths = false;
  int32_t FUpdateDepth = 0;
  QAction* FMenuItemExport = nullptr;
  QAction* FMenuItemImport = nullptr;
  QAction* FMenuItemAddFiles = nullptr;
  QAction* FMenuItemSearchFolder = nullptr;
  QAction* FMenuItemRemoveAll = nullptr;
  QAction* FMenuItemRemoveSelected = nullptr;
  QAction* FMenuItemRemoveNotSelected = nullptr;
  QAbstractButton* FButtonAddFiles = nullptr;
  QAbstractButton* FButtonSearchFolder = nullptr;
  QAbstractButton* FButtonRemoveAll = nullptr;
  QAbstractButton* FButtonFilter = nullptr;
  // Reader hand-overs reach this thread as queued calls (FileListView_Readers.cpp).
  void InitReaderDispatcher();
};

// ---------------------------------------------------------------------------
// List properties: statistics of the entries by file category and by extension
// ---------------------------------------------------------------------------

class TVirtualListView;

struct TFileListViewListInfoIndexRec {
  int32_t Key = 0;   // file category (grouping by category)
  std::string Name;  // extension (grouping by extension)
};
using TFileListViewListInfoIndex = std::vector<TFileListViewListInfoIndexRec>;

struct TFileListViewListInfoDataRec {
  int32_t Count = 0;
  int64_t Size = 0;
  double Duration = 0;  // seconds, audio and video
  int64_t Lines = 0;
  int64_t Chars = 0;
  int64_t Words = 0;
};
using TFileListViewListInfoDataArr = std::vector<TFileListViewListInfoDataRec>;

class TFileListViewListInfoCreator {
 public:
  // The list is not owned and not changed.
  explicit TFileListViewListInfoCreator(TFileListViewCore* AList);

  TFileListViewCore* List;
  TFileListViewListInfoIndex Groups;
  TFileListViewListInfoDataArr GroupData;
  int32_t TotalCount = 0;
  int64_t TotalSize = 0;
  double TotalDuration = 0;
  int64_t TotalLines = 0;
  int64_t TotalChars = 0;
  int64_t TotalWords = 0;
  int32_t Grouping = 2;      // 2: by file category, 3: by extension
  int32_t CurrentTable = 2;  // the table the copy buttons use: 2 the first page's, 3 the second's
  // The tables of the two pages while the window is open.
  TVirtualListView* Tables[2] = {nullptr, nullptr};

  void Reset();
  int32_t AddGroup(int32_t Key, const std::string& Name);
  // Groups and totals of the current Grouping.
  void Compute();
  // Builds the window with both pages, shows it modally and frees it.
  void ShowWindow();
  // The buttons: Tag 2 copies the current table as TSV, 3 as CSV, 4 as a text table.
  void ButtonClick(QObject* Sender);
};

// A dialog filter of the form "Caption|*.a;*.b|..." as Qt's "Caption (*.a *.b);;...".
QString FileListViewDialogFilter(const std::string& Filter);
