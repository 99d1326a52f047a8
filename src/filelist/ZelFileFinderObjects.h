// Walks a folder, optionally with all its subfolders, and collects the files (and, on
// request, the folders) that pass its extension and name filters and its text/binary test.
// No Qt; everything runs on the caller's thread.
//
// Every file inside the searched folder is found once, under its real path: a link (to a
// folder or a file) that leads to a place inside the searched folder is skipped without
// counting, since the walk meets that place itself. A link leading out of it is taken as an
// entry and a folder it leads to is entered, unless that folder was visited already; a file
// out there that several links lead to (directly or through a linked folder) is taken once,
// the first way the walk meets it, and the other ways are skipped without counting. The
// walk never enters a pseudo file system (proc, sysfs, cgroup, debugfs, the device file
// system ...) and never opens anything but regular files. Hidden
// entries are those whose name begins with "."; entries that are neither a regular file nor a
// folder (FIFOs, sockets, devices) and links that lead nowhere are skipped without counting.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZelBasic.h"
#include "ZelFileFilterObjects.h"

// One found file or folder.
struct TAdvandedFileRec {
  std::string Path;    // full path
  std::string Folder;  // the folder part with its trailing "/"
  std::string Name;    // last component without its last extension
  int64_t Size = 0;
  TDateTime Modified = 0;  // the entry's modification time in local time
};
using TAdvancedFileRecArr = std::vector<TAdvandedFileRec>;

// A directory entry as the enumeration delivers it.
struct TFileFinderSearchRec {
  std::string Name;
  int64_t Size = 0;
  uint32_t Mode = 0;        // type and permission bits of the entry (links followed)
  bool IsLink = false;      // the entry itself is a symbolic link
  int64_t MTime = 0;        // seconds since 1970
  TDateTime Time = 0;       // the same in local time
  // The entry is listed, but its size, time and mode could not be had (its folder may be
  // listed but not searched); Size, Mode and the times are then no values of it.
  bool StatusUnknown = false;
};

class TFileFinderObj;

// Seconds since 1970 as the program's date-time in local time; 0 when it cannot be converted.
TDateTime UnixTimeToLocalDateTime(int64_t Seconds, int64_t Nanoseconds);

// Counters are the low 32 bits of the search's 64-bit counters.
using TFileFinderFolderEvent = std::function<void(TFileFinderObj* Sender, const std::string& Folder,
                                                  int32_t FilesAccepted, int32_t FilesSeen,
                                                  int32_t FoldersAccepted, int32_t FoldersSeen)>;
using TFileFinderEntryEvent =
    std::function<void(TFileFinderObj* Sender, const std::string& Folder, const std::string& EntryPath,
                       int32_t FilesAccepted, int32_t FilesSeen, int32_t FoldersAccepted, int32_t FoldersSeen)>;
using TFileFinderFoundEvent =
    std::function<void(TFileFinderObj* Sender, const std::string& Path, int32_t FilesAccepted, int32_t FilesSeen,
                       int32_t FoldersAccepted, int32_t FoldersSeen, bool IsFolder)>;
using TFileFinderFoundInfoEvent = std::function<void(
    TFileFinderObj* Sender, const std::string& Path, int64_t Size, TDateTime Modified, int32_t TotalSize,
    int32_t FilesAccepted, int32_t FilesSeen, int32_t FoldersAccepted, int32_t FoldersSeen, bool IsFolder)>;
using TFileFinderFoundSearchRecEvent = std::function<void(
    TFileFinderObj* Sender, const std::string& Path, const TFileFinderSearchRec& SearchRec, int32_t TotalSize,
    int32_t FilesAccepted, int32_t FilesSeen, int32_t FoldersAccepted, int32_t FoldersSeen, bool IsFolder)>;

class TFileFinderObj {
 public:
  TFileFinderObj();
  TFileFinderObj(const std::string& APath, bool ARecursive);
  ~TFileFinderObj();
  TFileFinderObj(const TFileFinderObj&) = delete;
  TFileFinderObj& operator=(const TFileFinderObj&) = delete;

  static std::unique_ptr<TFileFinderObj> CreateWithPath(const std::string& APath, bool ARecursive);

  std::string Path;
  // Set by an event handler to stop the search.
  bool Cancel = false;
  TStrArray FolderList;
  TAdvancedFileRecArr FolderRecords;
  // Without it nothing is stored at all (records included).
  bool StoreLists = true;
  bool OnlyTextFiles = false;
  bool OnlyBinaryFiles = false;
  TFileFinderFoundInfoEvent OnFoundInfo;
  TFileFinderFoundSearchRecEvent OnFoundSearchRec;
  bool IncludeFiles = true;
  bool IncludeFolders = false;
  bool Recursive = true;
  bool UpperCaseExtensions = true;
  bool IncludeHidden = false;
  std::unique_ptr<TFileExtensionFilterObj> ExtensionFilter;
  std::unique_ptr<TFileNameFilterObj> NameFilter;
  TStrArray FileList;
  TAdvancedFileRecArr FileRecords;
  int64_t TotalSize = 0;
  TFileFinderFoundEvent OnFound;
  TFileFinderEntryEvent OnEntry;
  TFileFinderFolderEvent OnFolder;
  bool SortAscending = true;
  bool SortByDate = false;
  bool GroupByFolder = true;
  bool SortByName = false;
  // Records are kept only when StoreLists is set too.
  bool StoreRecords = true;
  bool SortBySize = false;

  // False (and nothing done but clearing Cancel) when Path is not an existing folder. Results
  // are not cleared: a second search adds to the first.
  bool Search();
  // The entries of FileList that begin with Folder and end with "." and Ext (both exact).
  void GetFilesInFolderWithExt(const std::string& Folder, const std::string& Ext, TStrArray& Files) const;

  // Counters of the current (or last) search.
  int64_t FilesAccepted() const { return FFilesAccepted; }
  int64_t FilesSeen() const { return FFilesSeen; }
  int64_t FoldersAccepted() const { return FFoldersAccepted; }
  int64_t FoldersSeen() const { return FFoldersSeen; }
  // Folders (with a trailing "/") whose entries could not be read, or not all of them (no
  // permission, a read error), in the order met; a folder that vanished is not one of them.
  // Kept over several searches like the results.
  TStrArray UnreadableFolders;

 private:
  struct TWalkState;
  struct TListedEntry;
  void ListFolder(const std::string& D, TWalkState& State, std::vector<TListedEntry>& Entries);
  void WalkFolder(const std::string& Folder, TWalkState& State);
  void SortFileResults();

  void NoteUnreadableFolder(const std::string& D);

  int64_t FFilesAccepted = 0, FFilesSeen = 0, FFoldersAccepted = 0, FFoldersSeen = 0;
};
