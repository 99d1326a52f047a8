// The output file-name builder of a batch: the source file split into folder, name and
// extension, the new folder, name and extension patterns, the number of the current file
// and of all files, and the naming options; and the composition of the output path from
// them. No widgets.
//
// Composition (ComposeFolder, ComposeName, ComposeFileName):
//  - Patterns are first brought to their English form (LocalizePathPlaceholders with
//    language 0), so "<beibehalten>", "%jjjj%" or "%tt%" work as "<keep>", "%yyyy%", "%dd%".
//  - "<keep>" stands for the source's folder, name or extension in the folder, name or
//    extension pattern; an empty pattern keeps as well.
//  - Placeholders, replaced in one pass from left to right (a replaced text is never looked
//    at again; an unknown "%...%" stays as it is):
//      %folder%   the source's folder          %folder1%  the name of the folder that holds
//      %name%     the source's name                       the source
//      %num%      FileNumber                   %abs%      FileCount
//      %abs0num%  FileNumber padded with zeros to the number of digits of FileCount
//      %yyyy% %yy% %mm% %dd% %d% %hh% %ii% %ss%  the parts of the current local date and
//                 time (two digits each, %d% the day without a leading zero)
//      %date%     yyyy-mm-dd                   %time%     hh-ii-ss
//    The clock is read once per composition (Now, which tests replace).
//  - Folder: a "\" written in the folder pattern separates folders as "/" does. A folder
//    that is not absolute after the replacement lies below the source's folder. With
//    KeepSubDirs, an absolute folder that does not use the source's folder (neither
//    "<keep>" nor "%folder%") gets the source's subfolders below KeepSubDirsBaseDir
//    appended (nothing when the source does not lie below it), both folders taken with
//    "." and ".." resolved, so that the subfolders never climb out of the output folder.
//  - Name and extension: a leading "." of the extension pattern is dropped;
//    ExtensionAlwaysLowerCase lower-cases the extension. With RemoveDisallowedChars every
//    character of InvalidFileNameChars (and NUL, which no file name can hold) in the name
//    and the extension becomes DisallowedCharReplacement (itself without such characters),
//    and a file name "." or ".." has its dots replaced the same way (no file name when that
//    leaves "." or ".."): a name pattern never leaves the chosen folder. Without it the
//    name may hold path parts: it is normalised ("." and ".." resolved), and a name that
//    would climb out of the folder or name the folder itself is no file name.
//  - The file name is the name, then "." and the extension when there is one. No file name
//    (empty) gives the empty output path; so does a path through a link inside the output
//    folder (a kept subfolder, a part of the name, the file itself) that leads out of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ZelBasic.h"

class TFileNameCreatorObj {
public:
    TFileNameCreatorObj();

    // Empties the path and pattern texts and KeepSubDirsBaseDir, sets FileNumber and
    // FileCount to 1 and KeepSubDirs to false; the other options stay.
    void Clear();

    const std::string& FileNameOld() const { return FFileNameOld; }
    // Stores the source's path and splits it into FolderOld, NameOld and ExtensionOld. A "."
    // inside a folder is no extension ('/v1.2/file' has the name 'file'), and a file in the
    // root folder has the folder "/".
    void SetFileNameOld(const std::string& APath);
    const std::string& FolderNew() const { return FFolderNew; }
    void SetFolderNew(const std::string& AText);
    const std::string& NameNew() const { return FNameNew; }
    void SetNameNew(const std::string& AText);
    const std::string& ExtensionNew() const { return FExtensionNew; }
    void SetExtensionNew(const std::string& AText);
    const std::string& KeepSubDirsBaseDir() const { return FKeepSubDirsBaseDir; }
    // A changed folder is stored with a trailing "/" (kept when it ends with "/" or "\").
    void SetKeepSubDirsBaseDir(const std::string& AFolder);

    std::string FolderOld;
    std::string NameOld;
    std::string ExtensionOld;
    int32_t FileNumber = 1;
    int32_t FileCount = 1;
    bool ExtensionAlwaysLowerCase = true;
    bool KeepSubDirs = false;
    bool RemoveDisallowedChars = true;
    std::string DisallowedCharReplacement = "_";

    // The clock of the date and time placeholders; empty: the local date and time.
    std::function<TDateTime()> Now;

    // The output folder (no trailing "/" unless it is the root); empty when the source's
    // subfolders kept below it would lead out of it (through ".." or a link).
    std::string ComposeFolder() const;
    // The output file name without folder; empty when there is none.
    std::string ComposeName() const;
    // The output folder and file name; empty when there is no file name, and when the path
    // would resolve outside the chosen folder (the name climbing out, or a link inside the
    // folder leading out of it).
    std::string ComposeFileName() const;

private:
    struct TClockParts;
    TClockParts ReadClock() const;
    // With ARefused: set when the source's subfolders would lead out of the output folder
    // (the result is then empty).
    std::string FolderFor(const TClockParts& AClock, bool* ARefused) const;
    std::string NameFor(const TClockParts& AClock) const;
    std::string Expand(const std::string& APattern, const std::string& AKeep, const TClockParts& AClock,
                       bool AFolderPattern) const;

    std::string FFileNameOld;
    std::string FFolderNew;
    std::string FNameNew;
    std::string FExtensionNew;
    std::string FKeepSubDirsBaseDir;
};

// The local date and time as a TDateTime.
TDateTime LocalNow();

// The placeholders of the folder, name and format lists in a UI language. "<keep>" and the
// forms of the other languages ("<beibehalten>", "<preservar>", "<conserver>") become the
// form of ALanguage (German 1, Spanish 4, French 6, else "<keep>"); texts without "<" stay.
std::string LocalizeKeepPlaceholder(const std::string& AText, int32_t ALanguage);
// The keep placeholder as above; then, in a text with "%", the German, Spanish and French
// folder placeholders become "%folder%", the German date placeholders ("%jjjj%", "%jj%",
// "%tt%", "%t%") the English ones, and for German (1) the English date placeholders the
// German ones. The folder placeholder is "%folder%" in every language.
std::string LocalizePathPlaceholders(const std::string& AText, int32_t ALanguage);
// A path split as SplitPathNameExt splits it, except that a "." in a folder is no
// extension; true when the path has a folder and an extension.
bool SplitOutputPath(const std::string& APath, std::string& AFolder, std::string& AName, std::string& AExtension);
