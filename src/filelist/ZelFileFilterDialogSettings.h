// What the folder selection dialog and the filter options dialog carry: the filter settings
// of a folder search and their texts, without the dialogs themselves, so that the file list's
// core (which knows no widgets) fills them in one place.
#pragma once

#include <string>

#include "ZelBasic.h"

// The filter settings of a folder search and their texts, with the values a new dialog starts
// with.
struct TFileFilterDialogSettings {
    std::string FilterNameStr;
    bool FilterNameIsRegEx = false;
    bool FilterNameMatchCase = true;
    bool FilterNameMatchAll = false;
    std::string FilterExtensionGeneral;  // offered as check boxes when not empty
    std::string FilterExtensionCurrent;
    std::string FilterFileType = "all";
    bool SearchSubDirs = true;
    bool AddHiddenFiles = false;
    bool AddOnlyTextFiles = false;
    bool AddOnlyBinaryFiles = false;
    bool ShowOptionOnlyTextFiles = false;
    bool ShowOptionOnlyBinaryFiles = false;
    bool ShowFilterFileType = false;

    std::string StrCaption;
    std::string StrOk = "OK";
    std::string StrCancel = "Cancel";
    std::string StrSearchSubDirs = "Search Subfolders";
    std::string StrOptionen = "Options";
    std::string StrName = "Name";
    std::string StrExtension = "Extension";
    std::string StrFormat = "Format";
    std::string StrFileType = "File Type";
    std::string StrMatchCase = "Match Case";
    std::string StrMatchAll = "Match All";
    std::string StrMatchAllDesc = "Total File Name must match the Search Term";
    std::string StrInterpretAsRegex = "Interpret as Regular Expression";
    std::string StrIncludeHiddenFilesAndFolders = "Include Hidden Files and Folders";
    std::string StrOnlyTextFiles = "Only Text Files";
    std::string StrOnlyBinaryFiles = "Only Binary Files";
    std::string StrNameFilterDesc;
    std::string StrExtensionFilterDesc;
    std::string StrActivateAll = "Activate All";
    std::string StrDeactivateAll = "Deactivate All";
    std::string StrDocuments = "Documents";
    std::string StrFonts = "Fonts";
    std::string StrImages = "Images";
    std::string StrVideos = "Videos";
    std::string StrTextFiles = "Text Files";
    std::string StrAudioFiles = "Audio Files";
    std::string StrArchives = "Archives";
    std::string StrOthers = "Others";
};

// The filter options dialog's settings: those of a folder search, whether the filters also
// apply to single files and what happens to listed files after a filter change.
struct TFileFilterOptionsSettings : TFileFilterDialogSettings {
    bool ApplyFilterForSingleFiles = false;
    TAlwaysNeverAskOption UpdateFileListAfterFilterChange = anaOptAsk;

    std::string StrApplyFilterOnlyForFolderSearch;
    std::string StrApplyFilterAlsoForSingleFiles;
    std::string StrUpdateFileListAfterFilterChange = "Update File List after Filter Change";
    std::string StrSettings = "Settings";
    std::string StrAlways = "Always";
    std::string StrNever = "Never";
    std::string StrAsk = "Ask";
    std::string StrUpdateN = "Update";
    std::string StrApplicationApply = "Application";
};
