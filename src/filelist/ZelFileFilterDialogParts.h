// What the folder selection dialog and the filter options dialog share: the filter settings
// and texts both carry, their modal form, the fit of a form to the screen, and the column of
// filter controls (name filter, extensions, file types, search options) both show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

#include "ZelFileFilterDialogSettings.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QLineEdit;
class QVBoxLayout;
class TCheckBoxML;
class TOptionsPanel;

// A dialog built in code: OnShow runs each time it is shown, and every way of closing it
// other than its buttons (Escape, the window frame) gives the Cancel result 2.
class TFilterDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TFilterDialogForm(QWidget* Parent = nullptr);
    std::function<void()> OnShow;
    void reject() override;

protected:
    void showEvent(QShowEvent* E) override;
};

// A new form of 400 x 570 pixels, fitted to the screen and centred on it, with the given minimum size and
// reading order.
TFilterDialogForm* NewFilterDialogForm(const char* Name, Qt::LayoutDirection Direction, int MinWidth,
                                       int MinHeight);

// Fills a button bar: Cancel (result 2) and OK (result 1) at its start, each at least 75
// pixels wide; the layout is returned for buttons that go after a stretch at the end.
QHBoxLayout* BuildCancelOkButtons(QWidget* Bar, TFilterDialogForm* Form, const std::string& CancelCaption,
                                  const std::string& OkCaption, QPushButton*& ButtonCancel, QPushButton*& ButtonOk);

// Keeps a form clear of the screen's edges: a client height (width) that leaves less than
// 1.4 inches of the screen's available height (width) is reduced to leave that much.
void FitFormToScreen(QWidget* Form);

// The 13 file categories of the file-type choice in the order shown: their keys and their
// captions, each list joined by ";".
std::string FileTypeOptionValues();
std::string FileTypeOptionCaptions(const TFileFilterDialogSettings& S);

// An extension list as an options panel takes it: the list of the file list view joins its
// extensions with "/", which the panel would not split.
std::string ExtensionOptionList(const std::string& Text);

// The filter controls, top to bottom, as BuildFileFilterControls creates them. Exactly one of
// EditExtension and OptionsExtensions exists; OptionsFileTypes only with ShowFilterFileType.
struct TFileFilterControls {
    QLabel* LabelName = nullptr;
    QLineEdit* EditName = nullptr;
    TCheckBoxML* CheckMatchCase = nullptr;
    TCheckBoxML* CheckRegEx = nullptr;
    TCheckBoxML* CheckMatchAll = nullptr;
    QLabel* LabelExtension = nullptr;  // StrExtension or StrFormat
    QLineEdit* EditExtension = nullptr;
    TOptionsPanel* OptionsExtensions = nullptr;
    QLabel* LabelFileType = nullptr;
    TOptionsPanel* OptionsFileTypes = nullptr;
    QLabel* LabelOptions = nullptr;
    TCheckBoxML* CheckSearchSubDirs = nullptr;
    TCheckBoxML* CheckHidden = nullptr;
    TCheckBoxML* CheckOnlyText = nullptr;
    TCheckBoxML* CheckOnlyBinary = nullptr;
};

// How the two dialogs lay the filter controls out differently.
struct TFileFilterLayout {
    int FirstHeadingTop = 0;        // space above the first heading
    int ExtensionColumns = 3;
    int FixedFileTypeWidth = 0;     // FixedControlWidth of the file-type panel
};

// A column of controls stacked from the top inside a parent whose layout it fills: every
// control has 10 pixels left and right and 4 below; headings (bold) and labels wrap their
// words and have 5 below, and every heading after the first has 15 above.
class TControlColumn {
public:
    TControlColumn(QWidget* Parent, QVBoxLayout* Layout, int FirstHeadingTop);
    QLabel* AddHeading(const std::string& Text, const char* Name);
    QLabel* AddLabel(const std::string& Text, const char* Name);
    // A control made with the column's parent; Hint, when not empty, becomes its tooltip.
    QWidget* AddControl(QWidget* Control, const char* Name, const std::string& Hint = std::string());
    TCheckBoxML* AddCheckBox(const std::string& Caption, bool Checked, const char* Name,
                             const std::string& Hint = std::string());
    QLineEdit* AddEdit(const std::string& Text, const char* Name, const std::string& Hint);
    // An options panel showing "all" for all checked, with the select-all popup.
    TOptionsPanel* AddOptionsPanel(int Columns, int FixedControlWidth, const std::string& Checked,
                                   const std::string& Values, const std::string& Captions,
                                   const TFileFilterDialogSettings& S, const char* Name);
    QWidget* Parent() const { return FParent; }

private:
    QWidget* FParent;
    QVBoxLayout* FLayout;
    int FNextHeadingTop;
};

// Fills the column with the filter controls, set from S.
TFileFilterControls BuildFileFilterControls(const TFileFilterDialogSettings& S, TControlColumn& Column,
                                            const TFileFilterLayout& How);
