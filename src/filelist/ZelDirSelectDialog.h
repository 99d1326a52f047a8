// A modal dialog in which the user picks a folder (or several) from a folder tree or types
// its path. Its file-search form ("Add Files from Folder") also offers a filter panel with the
// settings of a folder search. The dialog is configured through its properties before
// Execute and writes every change the user makes back into them at once, also when the user
// cancels in the end: the caller decides by the result of Execute.
//
// Object names of the form's controls (for tests and callers that look them up):
//   "DirSelectDialog" (the form), "ed_folder", "cb_searchsubdirs_top", "tv_folders",
//   "pn_filter" holding "lb_name", "ed_name", "cb_matchcase", "cb_regex", "cb_matchall",
//   "lb_extension" + "ed_extension" or "lb_format" + "op_extensions", "lb_filetype",
//   "op_filetypes", "lb_options", "cb_searchsubdirs", "cb_hidden", "cb_onlytext",
//   "cb_onlybinary"; buttons "bt_cancel", "bt_ok", "bt_filter".
#pragma once

#include <cstdint>
#include <string>

#include <QPointer>

#include "ZelBasic.h"
#include "ZelFileFilterDialogParts.h"

class QLineEdit;
class QObject;
class QPushButton;
class TCheckBoxML;
class TDirTreeView;
class TRawPanel;

enum TDirSelectDialogFilterOptions : int32_t { dsfoNone = 0, dsfoCollapsible = 1, dsfoVisible = 2 };

class TDirSelectDialog : public TFileFilterDialogSettings {
public:
    explicit TDirSelectDialog(bool AFileSearchDialog);
    virtual ~TDirSelectDialog();
    TDirSelectDialog(const TDirSelectDialog&) = delete;
    TDirSelectDialog& operator=(const TDirSelectDialog&) = delete;

    bool FileSearchDialog;
    // The folder shown and selected when the dialog opens, and the chosen folder (the first
    // one with multiple selection) afterwards: one value under two names.
    std::string InitialDir;
    std::string& SelectedDir = InitialDir;
    // Every chosen folder.
    const TStrArray& SelectedDirs() const { return FSelectedDirs; }
    bool MultiSelect = false;
    // Separates several folders in the folder edit field. A folder whose name holds it is
    // split there.
    char MultiSelectSeparator = '|';
    int32_t NumberOfFilters = 0;  // shown on the Filter button
    TDirSelectDialogFilterOptions FilterOptions;
    Qt::LayoutDirection BiDiMode = Qt::LeftToRight;

    std::string StrFilter = "Filter";

    // Builds a new form, shows it modally and tells whether it was closed with OK.
    bool Execute();

    // The open form and its parts while Execute runs (nullptr otherwise).
    QDialog* Form() const { return FForm; }
    TDirTreeView* Tree() const { return FTree; }
    QLineEdit* FolderEdit() const { return FEditFolder; }

    void DialogShow();
    void DialogClose();
    void ShowFilterPanel();
    void TreeSelectionChanged();
    void ControlChange(QObject* Sender);
    void SelectPathsFromText(const std::string& Text);

private:
    void BuildForm();
    void SetSelectedDirs(const TStrArray& Dirs);

    TStrArray FSelectedDirs;
    bool FLoading = false;            // while set, control events change nothing
    bool FSelectingFromText = false;  // the tree follows the edit: the edit keeps its text

    QPointer<TFilterDialogForm> FForm;
    TRawPanel *FPanelTop = nullptr, *FPanelMiddle = nullptr, *FPanelButtons = nullptr, *FPanelFilter = nullptr,
              *FPanelHost = nullptr;
    QLineEdit* FEditFolder = nullptr;
    TCheckBoxML* FCheckSearchSubDirsTop = nullptr;
    TDirTreeView* FTree = nullptr;
    TFileFilterControls FFilter;
    QPushButton *FButtonCancel = nullptr, *FButtonOk = nullptr, *FButtonFilter = nullptr;
};
