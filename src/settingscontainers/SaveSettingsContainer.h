// The batch output panel: where and how a batch writes its output files. The user chooses
// between overwriting the source and saving a new file, the output folder, name pattern and
// format, and up to four file options. A storage profile fills the folder, name and format
// lists for a kind of output. The panel owns an output file-name builder; it writes and
// deletes no file itself: its values are for the caller that runs the batch, and it never
// copies them into its builder.
//
// Setters show their value at once and raise no OnChange; changes the user makes in the
// panel's controls raise it. The settings object loads, saves and resets a registered panel
// (kind 2) through TSettingsComponent; the program object's batch keys set it through
// TSaveSettingsContainerLink.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "QNLProgObj.h"
#include "ZelDocINI.h"
#include "ZelFileNameCreator.h"
#include "ZelSettingsObject.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QToolButton;
class TCheckBoxML;
class TRawPanel;

enum TSaveSettingsContainerStorageProfile : int32_t {
    spCustom = 0,
    spImgDefFromFile,
    spImgDefNew,
    spImgAllFromFile,
    spImgAllNew,
    spTextDefFromFile,
    spTextDefNew,
    spTextAndImgDefFromFile,
    spTextAndImgDefNew,
    spTextImgSpreadsheetDefFromFile,
    spTextImgSpreadsheetDefNew,
    spTextDocImgSpreadsheetDefFromFile,
    spTextDocImgSpreadsheetDefNew,
};

// The format of a format-list entry: the text before its first " - ", trimmed
// ("JPG - JPEG-Image" gives "JPG").
std::string FormatOfFormatEntry(const std::string& AEntry);

class TSaveSettingsContainer : public QWidget, public TSettingsComponent, public TSaveSettingsContainerLink {
    Q_OBJECT
public:
    explicit TSaveSettingsContainer(QWidget* AOwner = nullptr);
    ~TSaveSettingsContainer() override;

    // ---------------------------------------------------------------- values and options
    const std::string& ValFolder() const { return FValFolder; }
    void SetValFolder(const std::string& AValue) override;
    const std::string& ValName() const { return FValName; }
    void SetValName(const std::string& AValue) override;
    const std::string& ValFormat() const { return FValFormat; }
    void SetValFormat(const std::string& AValue) override;
    bool OptOverwriteFile() const { return FOptOverwriteFile; }
    void SetOptOverwriteFile(bool AValue);
    bool OptDeleteOriginalFile() const { return FOptDeleteOriginalFile; }
    void SetOptDeleteOriginalFile(bool AValue) override;
    bool OptOpenFileAfterCreating() const { return FOptOpenFileAfterCreating; }
    void SetOptOpenFileAfterCreating(bool AValue) override;
    bool OptSaveOnlyInCaseOfChange() const { return FOptSaveOnlyInCaseOfChange; }
    void SetOptSaveOnlyInCaseOfChange(bool AValue);
    bool OptKeepDateOfOriginalFile() const { return FOptKeepDateOfOriginalFile; }
    void SetOptKeepDateOfOriginalFile(bool AValue) override;
    // Values for the file-name builder of the caller; no control shows them.
    bool OptKeepSubDirs = false;
    void SetOptKeepSubDirs(bool AValue) override { OptKeepSubDirs = AValue; }
    std::string FileInfoBaseDir;
    int32_t FileInfoFileNumber = 1;
    int32_t FileInfoFileCount = 1;
    bool RemoveDisallowedChars = true;
    std::string RemovedDisallowedCharReplacement = "_";

    // ---------------------------------------------------------------- appearance
    // Editable format box (true) or a fixed list (false).
    bool AllowCustomFormat() const { return FAllowCustomFormat; }
    void SetAllowCustomFormat(bool AValue);
    bool ShowOverwriteFile() const { return FShowOverwriteFile; }
    void SetShowOverwriteFile(bool AValue);
    bool ShowDeleteOriginalFile() const { return FShowDeleteOriginalFile; }
    void SetShowDeleteOriginalFile(bool AValue);
    bool ShowOpenFileAfterCreating() const { return FShowOpenFileAfterCreating; }
    void SetShowOpenFileAfterCreating(bool AValue);
    bool ShowSaveOnlyInCaseOfChange() const { return FShowSaveOnlyInCaseOfChange; }
    void SetShowSaveOnlyInCaseOfChange(bool AValue);
    bool ShowKeepDateOfOriginalFile() const { return FShowKeepDateOfOriginalFile; }
    void SetShowKeepDateOfOriginalFile(bool AValue);
    // Kept for the owner; the panel does not read them.
    bool ShowOldFileNamePlaceholders = true;
    bool CreateFolderIfNotExists = true;
    // Vertical gaps of the layout, read when it is done again.
    int32_t VerticalControlDistanceLarge = 8;
    int32_t VerticalControlDistanceSmall = 3;
    const std::string& CaptionFolder() const { return FCaptionFolder; }
    void SetCaptionFolder(const std::string& AValue);
    const std::string& CaptionName() const { return FCaptionName; }
    void SetCaptionName(const std::string& AValue);
    const std::string& CaptionFormat() const { return FCaptionFormat; }
    void SetCaptionFormat(const std::string& AValue);

    // ---------------------------------------------------------------- defaults and profiles
    bool DefaultOptOverwriteFile = false;
    bool DefaultOptDeleteOriginalFile = false;
    bool DefaultOptOpenFileAfterCreating = false;
    bool DefaultOptSaveOnlyInCaseOfChange = false;
    bool DefaultOptKeepDateOfOriginalFile = false;
    TSaveSettingsContainerStorageProfile StorageProfile() const { return FStorageProfile; }
    // Fills the folder, name and format lists for a kind of output; the values stay.
    void SetStorageProfile(TSaveSettingsContainerStorageProfile AValue);
    // Every shown option takes its default; hidden options keep their values.
    void ResetOptionsToDefaults();
    // Folder, name and format from an output path ("/out/a.txt"), or name and format from a
    // file name ("a.txt"); false, with nothing changed, for an empty path or a path without
    // extension.
    bool SetFromFilePath(const std::string& APath) override;

    // ---------------------------------------------------------------- settings
    // "folder", "name" and "format" are always written; an option only when it is shown,
    // and with ASaveNoDefaultValues only when it differs from its default.
    void LoadSettings(TDocINI& ADoc, const std::string& ASection, bool ALoadDefaultValueIfNoKey);
    void SaveSettings(TDocINI& ADoc, const std::string& ASection, bool ASaveNoDefaultValues);
    void ResetOwnSettings() override { ResetOptionsToDefaults(); }
    void SaveOwnSettings(TConfigSaver& ADoc, const std::string& ASection, bool ASaveNoDefaultValues,
                         bool ASaveWindowSize) override;
    void LoadOwnSettings(TConfigSaver& ADoc, const std::string& ASection, bool ALoadDefaultValueIfNoKey,
                         bool AFirstLoad) override;

    // Raised after every change the user makes in the panel's controls.
    std::function<void(QObject* Sender)> OnChange;

    TFileNameCreatorObj& FileNameCreator() { return *FFileNameCreator; }

    // ---------------------------------------------------------------- controls
    QRadioButton* RadioOverwriteFile() const { return FRadioOverwrite; }
    QRadioButton* RadioSaveAsNewFile() const { return FRadioSaveAsNew; }
    TRawPanel* RowFolder() const { return FRowFolder; }
    TRawPanel* RowName() const { return FRowName; }
    TRawPanel* RowFormat() const { return FRowFormat; }
    QLabel* LabelFolder() const { return FLabelFolder; }
    QLabel* LabelName() const { return FLabelName; }
    QLabel* LabelFormat() const { return FLabelFormat; }
    QComboBox* ComboFolder() const { return FComboFolder; }
    QComboBox* ComboName() const { return FComboName; }
    QComboBox* ComboFormat() const { return FComboFormat; }
    QToolButton* ButtonFolder() const { return FButtonFolder; }
    TCheckBoxML* CheckSaveOnlyInCaseOfChange() const { return FCheckSaveOnlyInCaseOfChange; }
    TCheckBoxML* CheckKeepDateOfOriginalFile() const { return FCheckKeepDate; }
    TCheckBoxML* CheckDeleteOriginalFile() const { return FCheckDeleteOriginal; }
    TCheckBoxML* CheckOpenFileAfterCreating() const { return FCheckOpenAfterCreating; }

    // The indent of the rows and the gaps of the layout as they were last set.
    int32_t RowIndent() const { return FRowIndent; }
    int32_t LabelBoxGap() const { return FLabelBoxGap; }
    // The space above a shown control of the stack (0 for a hidden one).
    int32_t SpaceAbove(const QWidget* AControl) const;

    void DoHorizontalLayout();
    void DoVerticalLayout();

protected:
    void changeEvent(QEvent* AEvent) override;
    // Every entry of the box and its text converted; the selected entry stays selected. No
    // value changes and no OnChange.
    void ConvertBoxTexts(QComboBox* ABox, const std::function<std::string(const std::string&)>& AConvert);
    // Programmatic changes of the controls inside such a scope reach no change handler.
    class TSilent {
    public:
        explicit TSilent(TSaveSettingsContainer* APanel) : FPanel(APanel) { ++FPanel->FSilent; }
        ~TSilent() { --FPanel->FSilent; }
        TSilent(const TSilent&) = delete;
        TSilent& operator=(const TSilent&) = delete;

    private:
        TSaveSettingsContainer* FPanel;
    };

private:
    void BuildRow(TRawPanel*& ARow, QLabel*& ALabel, QComboBox*& ABox, const std::string& ACaption,
                  bool AWithButton);
    void ShowBoxText(QComboBox* ABox, const std::string& AText);
    void FillBox(QComboBox* ABox, std::initializer_list<const char*> AItems);
    void BoxChanged(QComboBox* ABox);
    void RadioChanged();
    void CheckChanged(TCheckBoxML* ABox);
    void SetOption(bool& AField, bool AValue, QWidget* AControl);
    void ShowControl(bool& AField, bool AValue, QWidget* AControl, QWidget* AControl2 = nullptr);
    void Changed();

    std::unique_ptr<TFileNameCreatorObj> FFileNameCreator;
    std::string FValFolder = "<keep>";
    std::string FValName = "%name%-1";
    std::string FValFormat = "<keep>";
    bool FOptOverwriteFile = false;
    bool FOptDeleteOriginalFile = false;
    bool FOptOpenFileAfterCreating = false;
    bool FOptSaveOnlyInCaseOfChange = false;
    bool FOptKeepDateOfOriginalFile = false;
    bool FAllowCustomFormat = true;
    bool FShowOverwriteFile = true;
    bool FShowDeleteOriginalFile = true;
    bool FShowOpenFileAfterCreating = true;
    bool FShowSaveOnlyInCaseOfChange = true;
    bool FShowKeepDateOfOriginalFile = true;
    std::string FCaptionFolder = "Folder:";
    std::string FCaptionName = "Name:";
    std::string FCaptionFormat = "Format:";
    TSaveSettingsContainerStorageProfile FStorageProfile = spCustom;
    int32_t FSilent = 0;
    int32_t FRowIndent = 0;
    int32_t FLabelBoxGap = 8;
    std::vector<std::pair<const QWidget*, int32_t>> FSpaceAbove;

    QRadioButton* FRadioOverwrite = nullptr;
    QRadioButton* FRadioSaveAsNew = nullptr;
    TRawPanel* FRowFolder = nullptr;
    TRawPanel* FRowName = nullptr;
    TRawPanel* FRowFormat = nullptr;
    QLabel* FLabelFolder = nullptr;
    QLabel* FLabelName = nullptr;
    QLabel* FLabelFormat = nullptr;
    QComboBox* FComboFolder = nullptr;
    QComboBox* FComboName = nullptr;
    QComboBox* FComboFormat = nullptr;
    QToolButton* FButtonFolder = nullptr;
    TCheckBoxML* FCheckSaveOnlyInCaseOfChange = nullptr;
    TCheckBoxML* FCheckKeepDate = nullptr;
    TCheckBoxML* FCheckDeleteOriginal = nullptr;
    TCheckBoxML* FCheckOpenAfterCreating = nullptr;
};
