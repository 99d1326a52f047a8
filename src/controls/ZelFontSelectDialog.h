// A modal dialog for picking an installed font by name, with previews of every font that
// passes its filters and an options panel ("Advanced") with the filters.
#pragma once

#include <memory>
#include <string>

#include <Qt>

#include "ZelFontManager.h"

class QDialog;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QLabel;
class QObject;
class TFontListBox;
class TRawPanel;

class TFontSelectDialog {
public:
    explicit TFontSelectDialog(bool ShowAdvancedButton);
    virtual ~TFontSelectDialog();
    TFontSelectDialog(const TFontSelectDialog&) = delete;
    TFontSelectDialog& operator=(const TFontSelectDialog&) = delete;

    Qt::LayoutDirection BiDiMode = Qt::LeftToRight;
    bool ShowAdvancedButton = true;
    std::string InitialFont = "Arial";
    bool FilterNameIsRegEx = false;
    bool FilterNameMatchCase = true;
    std::string FilterNameStr;

    std::string StrCaption = "Select Font";
    std::string StrOk = "OK";
    std::string StrCancel = "Cancel";
    std::string StrFilter = "Filter";
    std::string StrAdvanced = "Advanced";
    std::string StrName = "Name";
    std::string StrExampleText = "Example Text";
    std::string StrCharacterWidth = "Character Width";
    std::string StrFixedWidth = "Fixed Width";
    std::string StrVariableWidth = "Variable Width";
    std::string StrLineWeight = "Line Weight";
    std::string StrThin = "Thin";
    std::string StrAverage = "Average";
    std::string StrThick = "Thick";
    std::string StrType = "Type";
    std::string StrSerif = "Serif";
    std::string StrSansSerif = "Sans Serif";
    std::string StrOthers = "Others";
    std::string StrFilterDesMultiCommaSemicolon;
    std::string StrInterpretAsRegex = "Interpret as Regular Expression";
    std::string StrOptionen = "Options";
    std::string StrFormat = "Format";

    bool Execute();

    TFontManager& FontManager() { return *FFontManager; }
    // The open window while Execute runs (tests and callers that drive the dialog).
    QDialog* Form() const { return FForm; }
    TFontListBox* FontList() const { return FFontList; }

private:
    void BuildForm();
    void FormShow();
    void AdvancedButtonClick();
    void OptionChanged(QObject* Sender);

    std::unique_ptr<TFontManager> FFontManager;
    QDialog* FForm = nullptr;
    TRawPanel *FPanelBottom = nullptr, *FPanelTop = nullptr, *FPanelClient = nullptr, *FPanelOptions = nullptr,
              *FPanelList = nullptr;
    QLineEdit *FEditName = nullptr, *FEditFilter = nullptr, *FEditExample = nullptr;
    TFontListBox* FFontList = nullptr;
    QCheckBox* FChecks[8] = {};
    QPushButton *FButtonOk = nullptr, *FButtonCancel = nullptr, *FButtonAdvanced = nullptr;
};

// The same dialog with its texts from the shared UI string table.
class TFontSelectDialogSpr : public TFontSelectDialog {
public:
    explicit TFontSelectDialogSpr(bool ShowAdvancedButton);
    void SetLanguageStrings();
};
