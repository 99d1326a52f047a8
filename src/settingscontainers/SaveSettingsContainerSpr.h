// The batch output panel with its texts from the shared UI string table, the folder dialog
// behind its "..." button, and the placeholders of its folder, name and format lists in the
// UI language ("<beibehalten>", "%jjjj%" ...; LocalizePathPlaceholders and
// LocalizeKeepPlaceholder of ZelFileNameCreator). The settings object hands a registered
// panel the UI language (SetLanguage) and its reset (ResetToDefaults).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "SaveSettingsContainer.h"
#include "ZelFileNameCreator.h"

// What the format row's caption says.
enum TCaptionFormatSpr : int32_t { capFormat = 0, capFileExtension = 1, capFormatAndFileExt = 2 };

// The folder dialog of the "..." button: starts in AStartFolder when it is not empty; true
// with the chosen folder in AFolder when the user confirmed it.
using TSaveSettingsFolderDialogFunc =
    std::function<bool(QWidget* AParent, const std::string& AStartFolder, std::string& AFolder)>;
// Replaces the folder dialog (tests); empty: ShowSaveSettingsFolderDialog.
extern TSaveSettingsFolderDialogFunc SaveSettingsFolderDialogHook;
// The folder dialog the button shows when no hook is set.
bool ShowSaveSettingsFolderDialog(QWidget* AParent, const std::string& AStartFolder, std::string& AFolder);

class TSaveSettingsContainerSpr : public TSaveSettingsContainer {
    Q_OBJECT
public:
    explicit TSaveSettingsContainerSpr(QWidget* AOwner = nullptr);

    TCaptionFormatSpr CaptionFormatSpr() const { return FCaptionFormatSpr; }
    // Stored; the caption follows at the next SetLanguage.
    void SetCaptionFormatSpr(TCaptionFormatSpr AValue) { FCaptionFormatSpr = AValue; }
    // The UI language last handed to SetLanguage.
    int32_t Language() const { return FLanguage; }

    // Captions from the UI string table, then the lists' placeholders in that language.
    // Nothing happens while the table is empty.
    void SetLanguage(int32_t ALanguage) override;
    // The options' defaults, then the lists' placeholders in the stored language.
    void ResetToDefaults();
    void ResetOwnSettings() override { ResetToDefaults(); }

    // The click of the "..." button: the folder dialog, starting in ValFolder when that is
    // an existing folder; a confirmed folder becomes ValFolder and raises OnChange.
    void FolderButtonClick();

private:
    void LocalizeBoxes();

    TCaptionFormatSpr FCaptionFormatSpr = capFormat;
    int32_t FLanguage = 0;
};
