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
#include "ZelSettingsObject.h"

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

// What the settings object calls on a registered file list view (registered as kind 1):
// its own keys in the registered section, and the reset to defaults.
class TFileListViewSettingsComponent : public TSettingsComponent {
 public:
  explicit TFileListViewSettingsComponent(TFileListViewCore* AList) : FList(AList) {}
  void ResetOwnSettings() override;
  void SaveOwnSettings(TConfigSaver& Doc, const std::string& Section, bool SaveNoDefaultValues,
                       bool SaveWindowSize) override;
  void LoadOwnSettings(TConfigSaver& Doc, const std::string& Section, bool LoadDefaultValueIfNoKey,
                       bool FirstLoad) override;

 private:
  TFileListViewCore* FList;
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
  // The list as the settings object sees it: TSettingsObj::RegisterComponent(&List.SettingsComponent(), 1, ...).
  TSettingsComponent& SettingsComponent() { return FSettingsComponent; }

 protected:
  void ViewRowCountChanged(int32_t ACount) override;
  void ViewRepaint() override;
  void ViewColumnsChanged() override;
  int32_t ViewWidth() const override { return width(); }
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  TFileListViewModel* FModel;
  std::unique_ptr<TSysIconsImageList> FIconList;
  bool FSettingWidths = false;
  // Reader hand-overs reach this thread as queued calls (FileListView_Readers.cpp).
  void InitReaderDispatcher();
  TFileListViewSettingsComponent FSettingsComponent{this};
};
