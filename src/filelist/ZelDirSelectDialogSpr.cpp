/*
 * Fills the dialog's caption properties from the shared string table, where each text is found by
 * its number. The constructor does so once the base class has set its defaults, and SetLanguage
 * can be called again later. DialogShow puts several of these captions on the controls, so a
 * change made between two runs shows there at the next Execute.
 */
#include "ZelDirSelectDialogSpr.h"

#include "SprResGlobal.h"
#include "ZelBasic.h"

namespace {

// An entry whose placeholder <X> stands for the separator of several terms.
std::string WithSlash(int32_t Index) { return ReplaceAll(SprResString(Index), "<X>", "/"); }

}  // namespace

TDirSelectDialogSpr::TDirSelectDialogSpr(bool AFileSearchDialog) : TDirSelectDialog(AFileSearchDialog) {
    SetLanguage();
}

void TDirSelectDialogSpr::SetLanguage() {
    if (SprResStrings.empty()) return;
    // The base constructor has already set FileSearchDialog, so the title fits the kind of dialog
    // even on the first call.
    StrCaption = SprResString(FileSearchDialog ? 547 : 537);
    StrSearchSubDirs = SprResString(291);
    StrOk = SprResString(197);
    StrCancel = SprResString(205);
    StrFilter = SprResString(96);
    StrName = SprResString(249);
    StrInterpretAsRegex = SprResString(115);
    StrExtension = SprResString(317);
    StrNameFilterDesc = WithSlash(98);
    // Entry 98 also serves as the name hint; here entry 101 follows it on a second line.
    StrExtensionFilterDesc = WithSlash(98) + "\r\n" + WithSlash(101);
    StrOptionen = SprResString(27);
    StrIncludeHiddenFilesAndFolders = SprResString(370);
    StrFormat = SprResString(313);
    StrMatchCase = SprResString(112);
    StrMatchAll = SprResString(118);
    StrMatchAllDesc = SprResString(119);
    StrOnlyTextFiles = SprResString(596);
    StrOnlyBinaryFiles = SprResString(597);
    StrFileType = SprResString(251);
    StrActivateAll = SprResString(52);
    StrDeactivateAll = SprResString(53);
    StrFonts = SprResString(620);
    StrImages = SprResString(615);
    StrVideos = SprResString(770);
    StrAudioFiles = SprResString(753);
    StrTextFiles = SprResString(595);
    StrDocuments = SprResString(609);
    StrArchives = SprResString(613);
    StrOthers = SprResString(691);
}
