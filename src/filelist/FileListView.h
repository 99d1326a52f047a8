// The file list view: a report-style list of files and folders. Everything it shows lives in
// its core (TFileListViewCore): the table view tells the model the core's row count and asks
// the core for each cell, icon and check state it paints (owner data), so a screen of rows
// costs only those rows whatever the list's length.
#pragma once

#include <memory>
#include <vector>

#include <QTableView>

#include "FileListViewCore.h"
#include "OwnerDataTableModel.h"

class QAbstractButton;
class QAction;
class QMimeData;
class TFileListView;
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

class TFileListView : public QTableView, public TFileListViewCore {
  Q_OBJECT
 public:
  explicit TFileListView(QWidget* AOwner = nullptr);
  ~TFileListView() override;

  TFileListViewModel* ListModel() const { return FModel; }
  TSysIconsImageList& IconList() const { return *FIconList; }
  bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
  void SetMultiSelect(bool AValue);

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
  virtual void ExportFileListCommand();
  virtual void ImportFileListCommand();
  virtual void AddFilesCommand() {}
  virtual void SearchFolderCommand() {}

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
  void resizeEvent(QResizeEvent* AEvent) override;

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
};
