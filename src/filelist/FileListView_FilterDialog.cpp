// The file list's filter command shown with the filter options dialog.
#include "FileListView.h"

#include "ZelFileFilterOptionsDialog.h"

int32_t RunFileListViewFilterOptionsDialog(TFileListViewSender Sender, TFileListViewFilterDialogData& D) {
  TFileFilterOptionsDialog Dialog;
  if (auto* View = dynamic_cast<QWidget*>(Sender)) Dialog.BidiMode = View->layoutDirection();
  // Texts.
  Dialog.StrCaption = D.StrCaption;
  Dialog.StrName = D.StrName;
  Dialog.StrNameFilterDesc = D.StrNameFilterDesc;
  Dialog.StrExtension = D.StrExtension;
  Dialog.StrExtensionFilterDesc = D.StrExtensionFilterDesc;
  Dialog.StrInterpretAsRegex = D.StrInterpretAsRegex;
  Dialog.StrOptionen = D.StrOptionen;
  Dialog.StrSearchSubDirs = D.StrSearchSubDirs;
  Dialog.StrIncludeHiddenFilesAndFolders = D.StrIncludeHiddenFilesAndFolders;
  Dialog.StrApplyFilterOnlyForFolderSearch = D.StrApplyFilterOnlyForFolderSearch;
  Dialog.StrApplyFilterAlsoForSingleFiles = D.StrApplyFilterAlsoForSingleFiles;
  Dialog.StrOk = D.StrOk;
  Dialog.StrCancel = D.StrCancel;
  Dialog.StrFormat = D.StrFormat;
  Dialog.StrMatchCase = D.StrMatchCase;
  Dialog.StrMatchAll = D.StrMatchAll;
  Dialog.StrMatchAllDesc = D.StrMatchAllDesc;
  Dialog.StrOnlyTextFiles = D.StrOnlyTextFiles;
  Dialog.StrOnlyBinaryFiles = D.StrOnlyBinaryFiles;
  Dialog.StrUpdateFileListAfterFilterChange = D.StrUpdateFileListAfterFilterChange;
  Dialog.StrAlways = D.StrAlways;
  Dialog.StrAsk = D.StrAsk;
  Dialog.StrNever = D.StrNever;
  Dialog.StrSettings = D.StrSettings;
  Dialog.StrUpdateN = D.StrUpdateN;
  Dialog.StrApplicationApply = D.StrApplicationApply;
  Dialog.StrFileType = D.StrFileType;
  Dialog.StrActivateAll = D.StrActivateAll;
  Dialog.StrDeactivateAll = D.StrDeactivateAll;
  Dialog.StrDocuments = D.StrDocuments;
  Dialog.StrFonts = D.StrFonts;
  Dialog.StrImages = D.StrImages;
  Dialog.StrVideos = D.StrVideos;
  Dialog.StrTextFiles = D.StrTextFiles;
  Dialog.StrAudioFiles = D.StrAudioFiles;
  Dialog.StrArchives = D.StrArchives;
  Dialog.StrOthers = D.StrOthers;
  // Values.
  Dialog.SearchSubDirs = D.SearchSubDirs;
  Dialog.AddHiddenFiles = D.AddHiddenFiles;
  Dialog.AddOnlyTextFiles = D.AddOnlyTextFiles;
  Dialog.AddOnlyBinaryFiles = D.AddOnlyBinaryFiles;
  Dialog.ApplyFilterForSingleFiles = D.ApplyFilterForSingleFiles;
  Dialog.FilterNameStr = D.FilterNameStr;
  Dialog.FilterNameIsRegEx = D.FilterNameIsRegEx;
  Dialog.FilterNameMatchCase = D.FilterNameMatchCase;
  Dialog.FilterNameMatchAll = D.FilterNameMatchAll;
  Dialog.FilterExtensionCurrent = D.FilterExtensionCurrent;
  Dialog.FilterExtensionGeneral = D.FilterExtensionGeneral;
  Dialog.FilterFileType = D.FilterFileType;
  Dialog.UpdateFileListAfterFilterChange = D.UpdateFileListAfterFilterChange;
  Dialog.ShowOptionOnlyTextFiles = D.ShowOptionOnlyTextFiles;
  Dialog.ShowOptionOnlyBinaryFiles = D.ShowOptionOnlyBinaryFiles;
  Dialog.ShowFilterFileType = D.ShowFilterFileType;
  const int32_t Result = Dialog.Execute();
  // The dialog keeps what the user changed also on Cancel; the list takes it only on OK.
  D.SearchSubDirs = Dialog.SearchSubDirs;
  D.AddHiddenFiles = Dialog.AddHiddenFiles;
  D.AddOnlyTextFiles = Dialog.AddOnlyTextFiles;
  D.AddOnlyBinaryFiles = Dialog.AddOnlyBinaryFiles;
  D.ApplyFilterForSingleFiles = Dialog.ApplyFilterForSingleFiles;
  D.FilterNameStr = Dialog.FilterNameStr;
  D.FilterNameIsRegEx = Dialog.FilterNameIsRegEx;
  D.FilterNameMatchCase = Dialog.FilterNameMatchCase;
  D.FilterNameMatchAll = Dialog.FilterNameMatchAll;
  D.FilterExtensionCurrent = Dialog.FilterExtensionCurrent;
  D.FilterFileType = Dialog.FilterFileType;
  D.UpdateFileListAfterFilterChange = Dialog.UpdateFileListAfterFilterChange;
  return Result;
}
