// A modal dialog in which the user edits the adding filters of a file list: the name filter
// with its options, the allowed extensions and file types, the folder-search options (first
// page), whether the filters also apply to single files and what happens to listed files
// after a filter change (second page). It knows nothing of the list: the caller fills its
// properties, runs it and takes the properties back when the result is 1 (OK). Every close,
// Cancel included, reads the controls back into the properties.
//
// The form is built by the first Execute and kept until the dialog is freed, so a later
// Execute shows the controls as the user left them.
//
// Object names: "FileFilterOptionsDialog" (the form), "pc_pages"; page 1: the filter controls
// of ZelFileFilterDialogParts ("ed_name", "cb_matchcase", ... "cb_onlybinary"); page 2:
// "lb_application", "rb_folderonly", "rb_singlefiles", "lb_update", "lb_updatedesc",
// "pn_update" with "rb_always", "rb_never", "rb_ask"; buttons "bt_cancel", "bt_ok".
#pragma once

#include <cstdint>
#include <string>

#include <QPointer>

#include "ZelBasic.h"
#include "ZelFileFilterDialogParts.h"

class QPushButton;
class QTabWidget;
class TRadioButtonML;

class TFileFilterOptionsDialog : public TFileFilterOptionsSettings {
public:
    TFileFilterOptionsDialog();
    virtual ~TFileFilterOptionsDialog();
    TFileFilterOptionsDialog(const TFileFilterOptionsDialog&) = delete;
    TFileFilterOptionsDialog& operator=(const TFileFilterOptionsDialog&) = delete;

    Qt::LayoutDirection BidiMode = Qt::LeftToRight;

    // Shows the form modally: 1 for OK, 2 for Cancel (also Escape and the window frame).
    int32_t Execute();

    // The form once the first Execute has built it.
    QDialog* Form() const { return FForm; }

private:
    void BuildForm();
    void FormClose();

    QPointer<TFilterDialogForm> FForm;
    QTabWidget* FPages = nullptr;
    TFileFilterControls FFilter;
    TRadioButtonML *FRadioFolderOnly = nullptr, *FRadioSingleFiles = nullptr;
    TRadioButtonML *FRadioAlways = nullptr, *FRadioNever = nullptr, *FRadioAsk = nullptr;
    QPushButton *FButtonCancel = nullptr, *FButtonOk = nullptr;
};
