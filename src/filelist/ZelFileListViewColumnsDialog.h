// The columns dialog of a file list: which columns are shown and in which order, the sort
// algorithm with its two options, and the automatic sort column and direction. The list's
// columns command creates one dialog object per use, fills it, shows it and takes the values
// back after OK. The window is built at the first showing and kept for later showings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>

#include "FileListViewCore.h"
#include "ZelFileFilterDialogParts.h"

class QPushButton;
class QTabWidget;
class QWidget;
class TCheckBoxML;
class TIDComboBox;
class TRadioButtonML;
class TVirtualListView;

// One column as the dialog shows it, in display order.
struct TFileListViewColumnsDialogEntry {
  int32_t InfoIndex = 0;  // position of the column record in the list's ColumnInfos
  int32_t ID = 0;
  TFileListViewColumnType ColumnType = flvColNone;
  std::string Caption;
  std::string Category;
  bool Visible = false;
};

class TFileListViewColumnsDialog {
 public:
  // The list is not owned; its texts and column records are read, never changed.
  TFileListViewColumnsDialog(TFileListViewCore* List, bool ShowColumnsPage, bool ShowSortAlgorithm,
                             bool ShowAutoSort);
  ~TFileListViewColumnsDialog();
  TFileListViewColumnsDialog(const TFileListViewColumnsDialog&) = delete;
  TFileListViewColumnsDialog& operator=(const TFileListViewColumnsDialog&) = delete;

  TFileListViewSortType SortType = flvSortTypeNatural;
  bool SortIgnoreCase = true;
  bool SortStable = true;
  TFileListViewColumnType AutoSortColumn = flvColNone;
  int32_t AutoSortIndex = 0;
  TSortingOrderType AutoSortOrder = soAscending;
  Qt::LayoutDirection BidiMode = Qt::LeftToRight;

  // Replaces the entries (and the rows and column items of a built window).
  void SetColumnVisInfo(const TFileListViewColumnVisInfoArray& List);
  // The arrangement as the user left it: one record per row of the column list.
  TFileListViewColumnVisInfoArray GetColumnVisInfo() const;
  // Builds the window at the first call and shows it modally: mrOK or mrCancel.
  int32_t ShowFileListViewColumnsDialog();

  const std::vector<TFileListViewColumnsDialogEntry>& Entries() const { return FEntries; }
  // The window and its controls once built (tests drive them).
  TFilterDialogForm* Form() const { return FForm.data(); }
  QTabWidget* Pages() const { return FPages; }
  QWidget* ColumnsPage() const { return FColumnsPage; }
  QWidget* SortingPage() const { return FSortingPage; }
  TVirtualListView* ColumnList() const { return FColumnList; }
  TRadioButtonML* SortRadio(TFileListViewSortType Type) const { return FSortRadios[size_t(Type)]; }
  TCheckBoxML* IgnoreCaseCheck() const { return FIgnoreCase; }
  TCheckBoxML* StableCheck() const { return FStable; }
  TIDComboBox* ColumnCombo() const { return FColumnCombo; }
  TIDComboBox* DirectionCombo() const { return FDirectionCombo; }
  QPushButton* ButtonOk() const { return FButtonOk; }
  QPushButton* ButtonCancel() const { return FButtonCancel; }
  QPushButton* ButtonReset() const { return FButtonReset; }
  // The Reset button: the active page back to its defaults.
  void ResetClick();

 private:
  void BuildForm();
  void FillColumnList();
  void FillColumnCombo();
  void FormClose();

  bool FShowColumnsPage;
  bool FShowSortAlgorithm;
  bool FShowAutoSort;
  TFileListViewCore* FList;
  QPointer<TFilterDialogForm> FForm;
  std::vector<TFileListViewColumnsDialogEntry> FEntries;
  QWidget* FButtonBar = nullptr;
  QTabWidget* FPages = nullptr;
  QWidget* FColumnsPage = nullptr;
  QWidget* FSortingPage = nullptr;
  TVirtualListView* FColumnList = nullptr;
  TRadioButtonML* FSortRadios[4] = {};
  TCheckBoxML* FIgnoreCase = nullptr;
  TCheckBoxML* FStable = nullptr;
  TIDComboBox* FColumnCombo = nullptr;
  TIDComboBox* FDirectionCombo = nullptr;
  QPushButton* FButtonOk = nullptr;
  QPushButton* FButtonCancel = nullptr;
  QPushButton* FButtonReset = nullptr;
};

// What the list's columns command runs (TFileListViewCore::RunColumnsDialog): a dialog object
// for this one use, filled from the data, shown, and its values written back into the data.
// The reading order comes from the list's widget when it has one.
int32_t RunFileListViewColumnsDialog(TFileListViewSender Sender, TFileListViewColumnsDialogData& Data);
