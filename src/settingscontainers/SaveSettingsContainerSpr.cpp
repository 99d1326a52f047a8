/*
 * Puts the UI language's captions on the base panel, translates the placeholders in its three
 * lists and opens a folder dialog from the "..." button. SetLanguage stores the language number,
 * and LocalizeBoxes reads it again on a reset, so the lists follow the language last accepted. A
 * chosen folder goes through the base setter, which is silent, so the click handler raises
 * OnChange itself.
 */
#include "SaveSettingsContainerSpr.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>

#include "CheckBoxML.h"
#include "SprResGlobal.h"
#include "ZelDirSelectDialogSpr.h"

TSaveSettingsFolderDialogFunc SaveSettingsFolderDialogHook;

bool ShowSaveSettingsFolderDialog(QWidget* AParent, const std::string& AStartFolder, std::string& AFolder)
{
    // The plain folder dialog (no file-search parts) with the texts of the UI language.
    TDirSelectDialogSpr Dialog(false);
    Dialog.SetLanguage();
    // The dialog is created without AParent, so the reading direction is handed over explicitly.
    if (AParent) Dialog.BiDiMode = AParent->layoutDirection();
    Dialog.InitialDir = AStartFolder;
    if (!Dialog.Execute()) return false;
    AFolder = Dialog.SelectedDir;
    return true;
}

TSaveSettingsContainerSpr::TSaveSettingsContainerSpr(QWidget* AOwner) : TSaveSettingsContainer(AOwner)
{
    connect(ButtonFolder(), &QToolButton::clicked, this, [this] { FolderButtonClick(); });
}

void TSaveSettingsContainerSpr::SetLanguage(int32_t ALanguage)
{
    // FLanguage keeps its old number too, so a later reset still translates with the language
    // accepted before.
    if (SprResStrings.empty()) return;
    FLanguage = ALanguage;
    auto S = [](int32_t N) { return QString::fromStdString(SprResString(N)); };
    RadioOverwriteFile()->setText(S(532));
    RadioSaveAsNewFile()->setText(S(530) + ":");
    SetCaptionFolder(SprResString(263) + ":");
    SetCaptionName(SprResString(249) + ":");
    // The file extension's long name, or its short one when the long one is too long.
    const std::string& Extension = UTF8CharCount(SprResString(316)) > 17 ? SprResString(317) : SprResString(316);
    switch (FCaptionFormatSpr) {
        case capFormat: SetCaptionFormat(SprResString(313) + ":"); break;
        case capFileExtension: SetCaptionFormat(Extension + ":"); break;
        case capFormatAndFileExt: SetCaptionFormat(SprResString(313) + "/" + Extension + ":"); break;
    }
    CheckOpenFileAfterCreating()->setText(S(193));
    CheckDeleteOriginalFile()->setText(S(533));
    CheckSaveOnlyInCaseOfChange()->setText(S(196));
    CheckKeepDateOfOriginalFile()->setText(S(534));
    LocalizeBoxes();
    DoHorizontalLayout();
}

void TSaveSettingsContainerSpr::LocalizeBoxes()
{
    const int32_t Language = FLanguage;
    const auto Convert = [Language](const std::string& T) { return LocalizePathPlaceholders(T, Language); };
    for (QComboBox* Box : {ComboFolder(), ComboName(), ComboFormat()}) ConvertBoxTexts(Box, Convert);
}

void TSaveSettingsContainerSpr::ResetToDefaults()
{
    ResetOptionsToDefaults();
    LocalizeBoxes();
}

void TSaveSettingsContainerSpr::FolderButtonClick()
{
    // ValFolder can hold a placeholder such as "<keep>", its initial value, instead of a path; the
    // dialog then gets an empty start folder.
    const std::string Start = IsFolder(ValFolder()) ? ValFolder() : std::string();
    std::string Folder;
    const bool Chosen = SaveSettingsFolderDialogHook ? SaveSettingsFolderDialogHook(this, Start, Folder)
                                                     : ShowSaveSettingsFolderDialog(this, Start, Folder);
    // Cancelling, or confirming the folder already set, leaves the panel as it is and raises no
    // OnChange.
    if (!Chosen || Folder == ValFolder()) return;
    SetValFolder(Folder);
    if (OnChange) OnChange(this);
}
